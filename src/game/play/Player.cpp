#include "game/play/Player.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/Ticks.h"
#include "core/App.h"
#include "core/Controllers.h"
#include "core/DebugSwitches.h"
#include "core/Events.h"
#include "core/MyInput.h"
#include "core/PlayerState.h"
#include "data/DataManager.h"
#include "data/UpgradeSO.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/play/GameController.h"
#include "game/play/Obstacle.h"
#include "game/voxel/BlockSplitter.h"
#include "services/Feedback.h"
#include "services/SoundProvider.h"
#include "services/VibrationProvider.h"

namespace Game {

CD_REGISTER_COMPONENT(Player);

using BaseCore::BonusType;
using BaseCore::Controllers;

void Player::Reflect(Engine::ClassBuilder<Player>& b) {
  b.Field("Transform", &Player::Transform)
      .Field("_rigidbody", &Player::_rigidbody)
      .Field("_animationController", &Player::_animationController)
      .Field("_modelController", &Player::_modelController)
      .Field("_blockBuilders", &Player::_blockBuilders)
      .Field("_cubesMaterials", &Player::_cubesMaterials)
      .Field("_trailRenderers", &Player::_trailRenderers)
      .Field("_bonusBase", &Player::_bonusBase)
      .Field("_upgradeBase", &Player::_upgradeBase)
      .Field("_bonuses", &Player::_bonuses)
      .Field("_fireFX", &Player::_fireFX)
      .Field("_levelUpRedFX", &Player::_levelUpRedFX)
      .Field("_levelUpBlueFX", &Player::_levelUpBlueFX)
      .Field("_baseTransform", &Player::_baseTransform)
      .Field("_turretTransform", &Player::_turretTransform);
}

void Player::Awake() { Controllers::Player = this; }

void Player::Start() {
  // The body parts are built of cubes before the first frame.
  // A part drawn as a voxel model bursts into its voxels, in their colours.
  for (size_t i = 0; i < _blockBuilders.size(); ++i)
    if (BlockBuilder* builder = _blockBuilders[i].Get()) {
      if (builder->_model) builder->InitModel();
      else builder->InitVolume(i < _cubesMaterials.size() ? _cubesMaterials[i] : nullptr);
    }
}

void Player::Subscribe(bool on) {
  Data::DataManager* data = Controllers::Data.Get();
  Data::UpgradeSO* fireRate = data ? data->FireRateUpgrade() : nullptr;
  Data::UpgradeSO* damage = data ? data->DamageUpgrade() : nullptr;
  BaseCore::MyInput* input = Controllers::MyInput.Get();
  if (on) {
    if (damage) damage->onUpdate().Subscribe(this, &Player::SetShootDamageMult);
    if (fireRate) fireRate->onUpdate().Subscribe(this, &Player::SetShootFireRateMult);
    if (input) {
      input->OnMouseOffsetX.Subscribe(this, &Player::MouseOffsetX);
      input->OnMouseButtonUp.Subscribe(this, &Player::MouseButtonUp);
    }
    BaseCore::Events::OnUpdateBonus.Subscribe(this, &Player::HandlerUpdateBonus);
    BaseCore::Events::OnGameWin.Subscribe(this, &Player::StopMoving);
  } else {
    if (damage) damage->onUpdate().Unsubscribe(this, &Player::SetShootDamageMult);
    if (fireRate) fireRate->onUpdate().Unsubscribe(this, &Player::SetShootFireRateMult);
    if (input) {
      input->OnMouseOffsetX.Unsubscribe(this, &Player::MouseOffsetX);
      input->OnMouseButtonUp.Unsubscribe(this, &Player::MouseButtonUp);
    }
    BaseCore::Events::OnUpdateBonus.Unsubscribe(this, &Player::HandlerUpdateBonus);
    BaseCore::Events::OnGameWin.Unsubscribe(this, &Player::StopMoving);
  }
}

void Player::OnEnable() {
  Subscribe(true);
  ResetState();
  Data::DataManager* data = Controllers::Data.Get();
  if (data && data->FireRateUpgrade() && data->DamageUpgrade()) {
    SetShootFireRateMult(-1, data->FireRateUpgrade()->Level());
    SetShootDamageMult(-1, data->DamageUpgrade()->Level());
  } else {
    // No economy in this scene: the upgrades count as bought once (level 1).
    SetShootFireRateMult(-1, 1);
    SetShootDamageMult(-1, 1);
  }
}

void Player::OnDisable() { Subscribe(false); }

Engine::Transform* Player::BodyTransform() const {
  if (Engine::Rigidbody* body = _rigidbody.Get()) return body->transform();
  return transform();
}

void Player::Initiation(const Game::PlayerSettings& playerSettings) {
  _playerSettings = Game::PlayerSettings(playerSettings.speed, playerSettings.powerGravity);
  if (Engine::Rigidbody* body = _rigidbody.Get()) {
    // Contacts must not turn the vehicle; MoveForward turns just the base model. Leaving kinematic
    // mode undoes the parking done in ResetState, so this has to run after it.
    body->SetConstraints(Engine::RigidbodyConstraints::FreezeRotation);
    body->SetIsKinematic(false);
  }
}

void Player::StartMoving() {
  _trackSeen = false;
  _offTrackTime = 0;
  _isActive = true;
  _isRun = true;
  if (auto* anim = _animationController.Get()) anim->Run();
}

void Player::StopMoving(bool lastStage) {
  // TakeDamage passes true to get a full stop whatever the stage.
  if (!lastStage) return;
  _isActive = false;
  if (Engine::Rigidbody* body = _rigidbody.Get()) body->SetVelocity(Engine::Vec3(0.0f));
  _isRun = false;
  if (auto* anim = _animationController.Get()) anim->Idle();
}

void Player::SetBodySolid(bool solid) {
  Engine::Rigidbody* body = _rigidbody.Get();
  if (!body) return;
  // Only the body's own hull box: the burst volumes on the children are
  // switched off in the data, and triggers never push anything.
  for (Engine::Collider* collider : body->gameObject()->GetComponents<Engine::Collider>())
    if (!collider->isTrigger()) collider->SetEnabled(solid);
}

void Player::TakeDamage(float) {
  if (!_isActive) return;
  // A finished run takes no damage: the vehicle rolling on into a thorn the
  // boss left during the stage-won moment, or into a hazard during the fade
  // after an exit, is no second end.
  if (const GameController* game = Controllers::Game.Get(); game && !game->IsRunInProgress()) return;
  StopMoving(true);
  // The destroyed vehicle leaves the simulation where it died. Its loose
  // cubes start inside its hull box, and a live body (no gravity, no drag)
  // would be shoved by them and keep that speed for ever, with the camera
  // following it off the track; the cubes would also land on a box nobody
  // sees. ResetState brings the body back.
  if (Engine::Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(true);
  SetBodySolid(false);
  ResetBonuses();
  if (GameController* game = Controllers::Game.Get()) game->GameLose();
  for (size_t i = 0; i < _blockBuilders.size(); ++i) {
    BlockBuilder* builder = _blockBuilders[i].Get();
    if (!builder) continue;
    BlockSplitter* splitter = builder->gameObject()->GetComponent<BlockSplitter>();
    if (!splitter) continue;
    // From the middle of the part, in world space (the volume and the cube
    // records store it in their own): its volume box, or the box of its cubes.
    Engine::Vec3 centre, size;
    if (const Engine::BoxCollider* volume = builder->Volume()) {
      centre = volume->transform()->TransformPoint(volume->center());
      size = volume->size();
    } else if (!builder->Cubes().empty()) {
      Engine::Vec3 min, max;
      builder->RecordBounds(min, max);
      centre = builder->transform()->TransformPoint((min + max) * 0.5f);
      size = max - min + Engine::Vec3(builder->_cubeSize);
    } else {
      continue;
    }
    const Engine::Color color =
        i < _cubesMaterials.size() && _cubesMaterials[i] ? _cubesMaterials[i]->color : Engine::Color();
    splitter->Split(centre, 0.5f, glm::length(size), color, 1.0f);
  }
  if (Engine::Transform* t = _turretTransform.Get()) t->gameObject()->SetActive(false);
  if (Engine::Transform* t = _baseTransform.Get()) t->gameObject()->SetActive(false);
  VibrationProvider::Vibrate(VibrationProvider::VibrationType::Peek);
  Feedback::Shake(0.9f);
  if (SoundProvider* sound = Controllers::SoundProvider.Get()) sound->PlaySound2D(SoundClip::TankDie, 0.5f);
}

void Player::SpendShield() {
  if (_bonusShieldLevel < 0) return;
  HandlerUpdateBonus(BonusType::Shield, 0, -1);
  VibrationProvider::Vibrate(VibrationProvider::VibrationType::Peek);
  Feedback::Shake(0.45f);
}

void Player::HandlerUpdateBonus(BonusType type, int, int delta) {
  // Every controller of the type moves by delta; SetLevel clamps the result, so a large step
  // cannot leave the valid range.
  for (const auto& ref : _bonuses)
    if (BonusController* c = ref.Get(); c && c->Type() == type) c->SetLevel(c->Level() + delta);
  // Must follow the level changes, since it recomputes the cached values from them.
  UpdateBonusMult();
  if (auto* anim = _animationController.Get()) anim->Run();
  ApplyAllVisual();
}

void Player::UpdateBonusMult() {
  for (const auto& ref : _bonuses) {
    const BonusController* c = ref.Get();
    if (!c) continue;
    // Level -1 means not owned and has to be neutral: the power 0 gives a multiplier of 1. With a
    // base of 1.5, level 0 gives 1.5 and level 1 gives 2.25. Ricochets count 0, 1 and 2 for the
    // same levels, while the shield keeps its raw level because HasShield compares it with 0.
    const int L = c->Level();
    switch (c->Type()) {
      case BonusType::Ricochet: _bonusRicochetCount = L < 0 ? 0 : L + 1; break;
      case BonusType::Damage: _bonusDamageMult = std::pow(_bonusBase, static_cast<float>(L + 1)); break;
      case BonusType::FireRate: _bonusFireRateMult = std::pow(_bonusBase, static_cast<float>(L + 1)); break;
      case BonusType::Shield: _bonusShieldLevel = L; break;
      default: break;
    }
  }
}

void Player::SetShootFireRateMult(int prevLevel, int currLevel) {
  // Level 1 is the neutral level here, unlike the power-ups: with a base of 1.25, level 1 gives 1
  // and level 3 gives 1.5625.
  _upgradeFireRateMult = std::pow(_upgradeBase, static_cast<float>(currLevel - 1));
  if (prevLevel == -1) return;
  if (_levelUpBlueFX) Engine::Instantiate(_levelUpBlueFX, transform()->position(), Engine::Quat(1, 0, 0, 0));
  AnimateLevelUp();
}

void Player::SetShootDamageMult(int prevLevel, int currLevel) {
  _upgradeDamageMult = std::pow(_upgradeBase, static_cast<float>(currLevel - 1));
  // The multiplier is already set at this point; only the effect and the animation are skipped.
  if (prevLevel == -1) return;
  if (_levelUpRedFX) Engine::Instantiate(_levelUpRedFX, transform()->position(), Engine::Quat(1, 0, 0, 0));
  AnimateLevelUp();
}

void Player::AnimateLevelUp() {
  if (auto* anim = _animationController.Get()) anim->LevelUp();
}

void Player::ResetBonuses() {
  for (const auto& ref : _bonuses)
    if (BonusController* c = ref.Get()) c->SetStartLevel();
  // Runs after all start levels are set, so no multiplier keeps a value from the previous run.
  UpdateBonusMult();
  if (auto* anim = _animationController.Get()) anim->Idle();
  ApplyAllVisual();
}

void Player::ApplyAllVisual() {
  ModelPlayerController* model = _modelController.Get();
  // The model controller is optional; levels and multipliers work without it.
  if (!model) return;
  for (const auto& ref : _bonuses)
    if (const BonusController* c = ref.Get()) model->SetModel(c->Type(), c->Level());
}

std::vector<BonusController*> Player::GetBonusesCanGrade() const {
  std::vector<BonusController*> out;
  for (const auto& ref : _bonuses)
    if (BonusController* c = ref.Get(); c && c->CanUpgrade()) out.push_back(c);
  return out;
}

void Player::FixedUpdate() {
  if (!_isActive) {
    _movedLastStep = false;
    return;
  }
  TouchObstacleIfHeldBack();
  if (_isActive) LoseIfOffTheTrack();
  // Touching an obstacle or leaving the track may have ended the run.
  if (_isActive) MoveForward();
}

void Player::LoseIfOffTheTrack() {
  Engine::Rigidbody* body = _rigidbody.Get();
  if (!body) return;
  static const Engine::LayerMask kTrack = Engine::Layers::GetMask({"Track"});
  const Engine::Vec3 at = body->position();
  Engine::RaycastHit hit;
  if (Engine::Physics::Raycast(at + Engine::Vec3(0, 0.5f, 0), Engine::Vec3(0, -1, 0), hit, 1.0f, kTrack,
                               Engine::QueryTriggers::Ignore)) {
    _trackSeen = true;
    _offTrackTime = 0;
    return;
  }
  // A scene with no track under the vehicle at all (a test bench, a showcase)
  // never arms the rule; a seam between two pieces lasts a step or two.
  if (!_trackSeen) return;
  _offTrackTime += Engine::Time::fixedDeltaTime();
  if (_offTrackTime < kOffTrackSeconds) return;
  if (Engine::Log::Wants(Engine::LogLevel::Debug)) {
    char where[96];
    std::snprintf(where, sizeof where, " at x %.2f z %.2f", at.x, at.z);
    Engine::Log::Debug(std::string("Run lost to the edge of the track: the vehicle left it") + where);
  }
  TakeDamage(1);
}

void Player::TouchObstacleIfHeldBack() {
  Engine::Rigidbody* body = _rigidbody.Get();
  const float dt = Engine::Time::fixedDeltaTime();
  if (!body || !_movedLastStep || _playerSettings.speed <= 0 || dt <= 0) return;
  if (body->position().z - _lastPosition.z >= 0.5f * _playerSettings.speed * dt) {
    _heldBackBy.Reset();
    return;
  }
  Engine::Collider* hull = nullptr;
  // By index: a held-back vehicle asks every step, and a list would be a
  // heap allocation each time.
  const Engine::GameObject* go = body->gameObject();
  for (size_t i = 0, n = go->componentCount(); i < n; ++i)
    if (auto* c = dynamic_cast<Engine::Collider*>(go->componentAt(i)); c && !c->isTrigger() && c->enabled()) hull = c;
  if (!hull) return;
  static const Engine::LayerMask kHazards = Engine::Layers::GetMask({"Hazards"});
  // A jammed heap is a few cubes (0.2 each) deep.
  constexpr float kReach = 0.8f;
  const Engine::Bounds b = hull->bounds();
  const float front = b.center.z + b.extents.z - 0.05f;
  for (float side : {0.0f, -0.85f, 0.85f}) {
    const Engine::Vec3 from(b.center.x + side * b.extents.x, b.center.y, front);
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(from, Engine::Vec3(0, 0, 1), hit, kReach + 0.05f, kHazards,
                                  Engine::QueryTriggers::Collide))
      continue;
    Obstacle* obstacle = hit.collider ? hit.collider->gameObject()->GetComponent<Obstacle>() : nullptr;
    if (!obstacle) continue;
    // Once per hold-up, as a trigger reports once per entry: a shield that
    // took the touch is not drained a level per step while the heap holds.
    if (_heldBackBy == obstacle) return;
    _heldBackBy = obstacle;
    obstacle->Touch(hull);
    return;
  }
}

void Player::MoveForward() {
  Engine::Rigidbody* body = _rigidbody.Get();
  if (!body) return;
  // World axes: the track runs along +z; nothing moves the vehicle up or down.
  body->SetVelocity(Engine::Vec3(0, 0, 1) * _playerSettings.speed + Engine::Vec3(1, 0, 0) * _sideSpeed);
  if (Engine::Transform* base = _baseTransform.Get()) {
    if (BaseCore::DebugSwitches::Current().RotateBase()) {
      const Engine::Vec3 travel = body->position() - _lastPosition;
      if (glm::length(travel) > 1e-5f) {
        const Engine::Quat target = Engine::LookRotation(glm::normalize(travel), Engine::Vec3(0, 1, 0));
        base->SetRotation(Engine::Slerp(base->rotation(), target, Engine::Time::fixedDeltaTime() * 5.0f));
      }
    } else {
      base->SetRotation(Engine::Quat(1, 0, 0, 0));
    }
  }
  _lastPosition = body->position();
  _movedLastStep = true;
}

void Player::MouseOffsetX(float x) {
  const float dt = Engine::Time::deltaTime();
  if (!_isActive || dt == 0.0f) return;
  // Halves towards the finger's speed every tick of 1/60 s, whatever the
  // frame rate: the steering feels the same at 30, 60 and 120 fps.
  const float keep = Toolbox::PerTick(0.5f, dt);
  _sideSpeed = _sideSpeed * keep + (x / dt) * (1.0f - keep);
}

void Player::ResetState() {
  if (Engine::Transform* base = _baseTransform.Get()) {
    base->gameObject()->SetActive(true);
    base->SetRotation(Engine::Quat(1, 0, 0, 0));
  }
  if (Engine::Transform* turret = _turretTransform.Get()) turret->gameObject()->SetActive(true);
  if (Engine::GameObject* fx = _fireFX.Get()) fx->SetActive(false);
  _isActive = false;
  _isRun = false;
  // Parked before the jump to the origin, so physics does not carry old motion into the new run.
  if (Engine::Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(true);
  // Brings back the hull colliders that TakeDamage switched off.
  SetBodySolid(true);
  BodyTransform()->SetPositionAndRotation(Engine::Vec3(0.0f), Engine::Quat(1, 0, 0, 0));
  _lastPosition = transform()->position();
  const auto* state = BaseCore::App::PlayerState();
  // The first call resets whatever the stage, because the cached multipliers begin at 0 and need
  // computing once. Later calls keep the power-ups when the stage is above 0.
  if (!_bonusesInit || !state || state->PlayerStage() == 0) {
    ResetBonuses();
    _bonusesInit = true;
  }
  if (auto* anim = _animationController.Get()) anim->Idle();
  // Needed even when ResetBonuses was skipped, so the models match the levels that were kept.
  ApplyAllVisual();
  // Cleared after the move; otherwise a trail could stretch from the old position to the start.
  for (const auto& trail : _trailRenderers)
    if (Engine::TrailRenderer* t = trail.Get()) t->Clear();
}

}  // namespace Game
