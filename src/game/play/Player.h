#pragma once
// The player's vehicle: a physics body that drives forward along the track at
// the level's speed and slides sideways with the player's finger. Registered
// as Controllers::Player when created. The game controller activates and
// initiates it once a level exists; the level's start sequence sets it moving.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "game/play/PlayerSettings.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Effects.h"

namespace Game {

class Player : public Engine::Component {
 public:
  Engine::Ref<Engine::Transform> Transform;  // the vehicle's own transform
  Engine::Ref<Engine::Rigidbody> _rigidbody;
  Engine::Ref<Engine::GameObject> _fireFX;
  Engine::Ref<Engine::Transform> _baseTransform;
  Engine::Ref<Engine::Transform> _turretTransform;
  std::vector<Engine::Ref<Engine::TrailRenderer>> _trailRenderers;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  // Copies the level's movement settings and hands the body to physics.
  void Initiation(const PlayerSettings& playerSettings);
  void StartMoving();
  // Stops only after the last stage (an intermediate win keeps driving into
  // the reload).
  void StopMoving(bool lastStage);
  // Any hit while active destroys the vehicle and loses the run.
  void TakeDamage(float damage);
  // Back at the start, parked (kinematic) and idle.
  void ResetState();
  void MouseOffsetX(float x);
  void MouseButtonUp() {}

  bool IsActive() const { return _isActive; }
  bool IsRun() const { return _isRun; }
  float SideSpeed() const { return _sideSpeed; }
  const PlayerSettings& Settings() const { return _playerSettings; }
  Engine::Rigidbody* Rigidbody() const { return _rigidbody.Get(); }
  // The transform of the physics body (what the camera follows).
  Engine::Transform* BodyTransform() const;

  static void Reflect(Engine::ClassBuilder<Player>& b);

 private:
  void MoveForward();

  PlayerSettings _playerSettings;
  Engine::Vec3 _lastPosition{0.0f};
  float _sideSpeed = 0;
  bool _isActive = false;
  bool _isRun = false;
};

}  // namespace Game
