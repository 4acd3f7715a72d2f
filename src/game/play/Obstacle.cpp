#include "game/play/Obstacle.h"

#include <cstdio>

#include "core/Const.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "game/play/GameController.h"
#include "game/play/Player.h"

namespace Game {

CD_REGISTER_COMPONENT(Obstacle);
CD_REGISTER_COMPONENT(Finish);

namespace {
// The vehicle's own collider: a Player on its object and the "Player" tag.
Player* VehicleOf(Engine::Collider* other) {
  if (!other || other->gameObject()->tag() != BaseCore::Const::TAG_PLAYER) return nullptr;
  return other->gameObject()->GetComponent<Player>();
}
}  // namespace

void Obstacle::OnTriggerEnter(Engine::Collider* other) { Touch(other); }

void Obstacle::Touch(Engine::Collider* other) {
  Player* player = VehicleOf(other);
  if (!player) return;
  // Out of a run (it has ended, or the level is being reloaded) the vehicle
  // is out of harm's way: no crash, and no shield level spent either (the
  // power-ups of a won stage go on into the next).
  if (const GameController* game = BaseCore::Controllers::Game.Get(); game && !game->IsRunInProgress()) return;
  if (!player->HasShield()) {
    const bool wasActive = player->IsActive();
    player->TakeDamage(_damage);
    if (!wasActive) return;
    // One debug line per lost run, naming what ended it: where bot runs die
    // is read from these (--log-level debug).
    if (Engine::Log::Wants(Engine::LogLevel::Debug)) {
      const Engine::Vec3 at = transform()->position();
      const Engine::Vec3 car = other->transform()->position();
      const auto* own = GetComponent<Engine::Collider>();
      const Engine::Vec3 half = own ? own->bounds().extents : Engine::Vec3(0.0f);
      char where[128];
      std::snprintf(where, sizeof where, " at x %.2f z %.2f (half %.2f x %.2f), vehicle at x %.2f z %.2f", at.x, at.z,
                    half.x, half.z, car.x, car.z);
      Engine::Log::Debug("Run lost to " + gameObject()->Path() + where);
    }
    OnVehicleHit.Raise();
    return;
  }
  player->SpendShield();
  OnShieldContact.Raise();
}

void Finish::OnTriggerEnter(Engine::Collider* other) {
  if (VehicleOf(other)) BaseCore::Events::BossStart();
}

}  // namespace Game
