#pragma once
// The player's vehicle: a physics body that drives forward along the track at
// the level's speed and slides sideways with the player's finger; a list of
// power-up controllers whose levels make its weapons, ricochets and shield;
// two permanent upgrade multipliers bought with coins; a body of small cubes
// that bursts when it is hit. Registered as Controllers::Player when created.
// The game controller activates and initiates it once a level exists; the
// level's start sequence sets it moving. It does not shoot by itself: the
// weapon controllers on it read its multipliers. The layers below play know
// it as the vehicle (core/IVehicle.h).
#include <vector>

#include "core/BonusType.h"
#include "core/IVehicle.h"
#include "core/PlayerSettings.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Effects.h"
#include "engine/render/Material.h"
#include "game/play/AnimationPlayerController.h"
#include "game/play/ModelPlayerController.h"
#include "game/shooting/BonusController.h"
#include "game/voxel/BlockBuilder.h"

namespace Game {

class Obstacle;

class Player : public Engine::Component, public BaseCore::IVehicle {
 public:
  Engine::Ref<Engine::Transform> Transform;  // the vehicle's own transform
  Engine::Ref<Engine::Rigidbody> _rigidbody;
  Engine::Ref<AnimationPlayerController> _animationController;
  Engine::Ref<ModelPlayerController> _modelController;
  std::vector<Engine::Ref<BlockBuilder>> _blockBuilders;
  std::vector<Engine::Material*> _cubesMaterials;  // one per builder
  std::vector<Engine::Ref<Engine::TrailRenderer>> _trailRenderers;
  float _bonusBase = 1.5f;
  float _upgradeBase = 1.25f;
  std::vector<Engine::Ref<BonusController>> _bonuses;
  Engine::Ref<Engine::GameObject> _fireFX;
  Engine::TemplateRef _levelUpRedFX;
  Engine::TemplateRef _levelUpBlueFX;
  Engine::Ref<Engine::Transform> _baseTransform;
  Engine::Ref<Engine::Transform> _turretTransform;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  // Copies the level's movement settings and hands the body to physics.
  void Initiation(const Game::PlayerSettings& playerSettings);
  void StartMoving();
  // Stops only after the last stage (an intermediate win keeps driving into
  // the reload).
  void StopMoving(bool lastStage);
  // Any hit while active destroys the vehicle and loses the run; the hidden
  // body then stays parked (kinematic, no solid collider) where it died.
  void TakeDamage(float damage);
  // The shield loses a level (at 0 it is gone).
  void SpendShield() override;
  void HandlerUpdateBonus(BaseCore::BonusType type, int currentLevel, int delta);
  // Back at the start, parked (kinematic) and idle; power-ups reset on the
  // first stage of a level and kept across the later ones.
  void ResetState();
  void ResetBonuses();
  void MouseOffsetX(float x);
  void MouseButtonUp() {}
  // An upgrade's level changed; prevLevel -1 is the first computation
  // (no effect, no animation).
  void SetShootFireRateMult(int prevLevel, int currLevel);
  void SetShootDamageMult(int prevLevel, int currLevel);
  void AnimateLevelUp();
  void ApplyAllVisual();
  void UpdateBonusMult();

  float ShootFireRateMult() const override { return _upgradeFireRateMult * _bonusFireRateMult; }
  float ShootDamageMult() const override { return _upgradeDamageMult * _bonusDamageMult; }
  int RicochetCount() const override { return _bonusRicochetCount; }
  bool HasShield() const { return _bonusShieldLevel >= 0; }
  int ShieldLevel() const { return _bonusShieldLevel; }
  float UpgradeFireRateMult() const { return _upgradeFireRateMult; }
  float UpgradeDamageMult() const { return _upgradeDamageMult; }
  float BonusFireRateMult() const { return _bonusFireRateMult; }
  float BonusDamageMult() const { return _bonusDamageMult; }
  bool IsActive() const { return _isActive; }
  bool IsRun() const { return _isRun; }
  float SideSpeed() const { return _sideSpeed; }
  const Game::PlayerSettings& PlayerSettings() const override { return _playerSettings; }
  Engine::Rigidbody* Rigidbody() const { return _rigidbody.Get(); }
  // The controllers that can still rise, in list order (offers are built from them).
  std::vector<BonusController*> GetBonusesCanGrade() const override;
  Engine::Transform* VehicleTransform() const override { return transform(); }
  // The transform of the physics body (what the camera follows).
  Engine::Transform* BodyTransform() const override;

  static void Reflect(Engine::ClassBuilder<Player>& b);

 private:
  void MoveForward();
  // Loose cubes pushed ahead of the vehicle can jam between it and a block
  // (or another obstacle) and hold it there short of the obstacle's trigger.
  // When the last step moved the vehicle less than half its speed, a few
  // short rays from its front look for an obstacle just ahead; the first one
  // found is touched as if the vehicle had reached it (the run, or a shield
  // level). Called from FixedUpdate before the vehicle's velocity is set.
  void TouchObstacleIfHeldBack();
  // The walls keep the vehicle on the track; should it be off it all the same
  // (a gap a level left in a wall), nothing of the track under its centre for
  // kOffTrackSeconds, it goes over the edge: the run is lost, as to an
  // obstacle, shield or not. Armed once the run has had track under it.
  void LoseIfOffTheTrack();
  static constexpr float kOffTrackSeconds = 0.25f;
  // Switches the body's own solid colliders on or off.
  void SetBodySolid(bool solid);
  void Subscribe(bool on);

  // Neutral until something sets them: a vehicle without a FireRate or a
  // Damage holder fires at the base rate and damage, not at none.
  float _upgradeFireRateMult = 1;
  float _upgradeDamageMult = 1;
  float _bonusDamageMult = 1;
  float _bonusFireRateMult = 1;
  int _bonusRicochetCount = 0;
  int _bonusShieldLevel = 0;
  Game::PlayerSettings _playerSettings;
  bool _isActive = false;
  bool _isRun = false;
  Engine::Vec3 _lastPosition{0.0f};
  bool _movedLastStep = false;        // the last fixed step set the velocity (and _lastPosition)
  Engine::Ref<Obstacle> _heldBackBy;  // the obstacle touched during the current hold-up
  float _sideSpeed = 0;
  bool _bonusesInit = false;
  bool _trackSeen = false;  // this run has had track under the vehicle
  float _offTrackTime = 0;  // seconds of game time with none under it
};

}  // namespace Game
