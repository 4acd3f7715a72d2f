/*
 * Recycles a fixed set of track pieces during a boss fight by moving those left behind to the
 * front. Game events start and stop one sequence, whose handle is the only running state; each of
 * its steps hands the vehicle's z to MovePiecesBehind.
 */
#include "game/boss/EndlessLevel.h"

#include "core/Controllers.h"
#include "core/Events.h"
#include "core/IVehicle.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace Game {

CD_REGISTER_COMPONENT(EndlessLevel);

bool EndlessLevel::ValidateData(std::string& field, std::string& problem) const {
  // Negating the comparison also rejects NaN, which would pass a plain test for 0 or less.
  if (!(_levelStep > 0)) {
    field = "_levelStep";
    problem = "the length of one piece must be above 0";
    return false;
  }
  if (!(_switchDistance >= 0)) {
    field = "_switchDistance";
    problem = "must be 0 or more";
    return false;
  }
  return true;
}

void EndlessLevel::OnEnable() {
  BaseCore::Events::OnBossStart.Subscribe(this, &EndlessLevel::Initiation);
  BaseCore::Events::OnGameFinished.Subscribe(this, &EndlessLevel::StopSpawn);
}

void EndlessLevel::OnDisable() {
  BaseCore::Events::OnBossStart.Unsubscribe(this, &EndlessLevel::Initiation);
  BaseCore::Events::OnGameFinished.Unsubscribe(this, &EndlessLevel::StopSpawn);
}

void EndlessLevel::Initiation() {
  // A second boss start (it cannot happen on one track) keeps one checker.
  if (_sequenceCheckLineDistance.IsRunning()) return;
  _sequenceCheckLineDistance = StartSequence(CheckLineDistance());
}

void EndlessLevel::StopSpawn() {
  if (_sequenceCheckLineDistance) StopSequence(_sequenceCheckLineDistance);
  // An empty handle lets a later Initiation start a new checker.
  _sequenceCheckLineDistance = {};
}

Engine::Sequence EndlessLevel::CheckLineDistance() {
  while (true) {
    co_await Engine::WaitSeconds(0.5f);
    // Looked up afresh at each check, so a missing vehicle only skips that check.
    if (const BaseCore::IVehicle* player = BaseCore::Controllers::Vehicle())
      MovePiecesBehind(player->VehicleTransform()->position().z);
  }
}

void EndlessLevel::MovePiecesBehind(float playerZ) {
  const Engine::Vec3 forward = _moveDirection.Get() ? _moveDirection->forward() : Engine::Vec3(0, 0, 1);
  // Four pieces of length 10 jump 40, so a piece at z 0 lands just past the one at 30. Empty slots
  // still count, which keeps the spacing.
  const float jump = _levelStep * static_cast<float>(_spawnGOs.size());
  for (const Engine::Ref<Engine::GameObject>& ref : _spawnGOs) {
    Engine::GameObject* piece = ref.Get();
    if (!piece) continue;
    Engine::Transform* t = piece->transform();
    if (playerZ - t->position().z > _switchDistance) t->SetPosition(t->position() + forward * jump);
  }
}

}  // namespace Game
