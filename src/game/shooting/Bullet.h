#pragma once
// Every projectile of the game, the player's and the enemies', is a pooled
// scene object tagged "Bullet" with a Bullet component. The bullets
// controller hands it out; the shooter places it, sets its velocity and
// power, calls StartMove and registers it (in that order). It then flies in
// a straight line, sweeping each frame's path for blocks (damages the first
// one and dies) and for the borders (ricochets off the side walls while it
// has ricochets left, dies at a destructor), until something ends it.
#include <vector>

#include "core/BulletType.h"
#include "core/CollisionVector.h"
#include "engine/Component.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Transform.h"

namespace Engine {
class MeshRenderer;
class Rigidbody;
class TrailRenderer;
}  // namespace Engine

namespace Game {

class Hazard;
class BulletsController;

class Bullet : public Engine::Component {
 public:
  BaseCore::BulletType Type = BaseCore::BulletType::Player;
  Engine::Ref<Engine::Transform> _transform;
  Engine::Ref<Engine::Rigidbody> _rigidbody;    // optional: bullets that also move by physics
  Engine::Ref<Engine::MeshRenderer> _renderer;  // coloured per shot
  Engine::Ref<Engine::TrailRenderer> _trail;    // optional, cleared at each launch
  Engine::Ref<Hazard> _obstacle;                // optional: enemy bullets hurt the vehicle
  Engine::LayerMask _blockLayer;
  Engine::LayerMask _borderLayer;

  // Set by the shooter before StartMove (power) and by the controller at
  // hand-out (ricochets).
  float ShootingPower = 1;
  int CountRecochet = 0;
  Engine::Vec3 Velocity{0.0f};

  Engine::Transform* Transform() const { return _transform.Get(); }
  // Outside the 0.1 s after the last ricochet (which keeps the sweep and the
  // wall trigger from reflecting one bullet twice at the same wall).
  bool CanRicochet() const;
  // Handed out by the controller and not yet ended.
  bool IsLive() const { return _handedOut; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void FixedUpdate() override;

  void StartMove();
  // Ends the flight: off the registry when asked (the controller's own
  // stop-all clears it instead), back to the pool. A bullet already ended
  // this flight is left alone, so two enders in one frame return it once.
  void Die(bool isRemoveList);
  void Recochet(BaseCore::CollisionVector vector);
  // The handler of the bullet's own obstacle touching a shield: Die(true).
  void RemoveBullet() { Die(true); }
  void SetColor(const Engine::Color& color);

  static void Reflect(Engine::ClassBuilder<Bullet>& b);

 private:
  friend class BulletsController;
  // Sweeps the segment flown this frame; true when the bullet ended.
  bool SweepBlocks(const Engine::Vec3& from, const Engine::Vec3& to);
  void SweepBorders(const Engine::Vec3& from, const Engine::Vec3& to);

  float _lastTimeCollide = -1e9f;
  bool _handedOut = false;
  int _registryIndex = -1;                // slot in the controller's list while registered
  Engine::Ref<BulletsController> _owner;  // the controller that handed it out
};

// Hands bullets out of the scene's pool and keeps the list of live ones so
// that a reload (StopAllBullets) or the end of a boss fight
// (StopAllEnemyBullets) can stop them at once. It is the parent of every
// bullet it hands out. Start-up registers it as Controllers::Bullets.
class BulletsController : public Engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  // A bullet from the pool, at identity rotation under this controller,
  // with the vehicle's ricochets, active but not registered. Null (and one
  // error) when the template has no Bullet.
  Bullet* CreateBullet(const Engine::TemplateRef& bulletTemplate);
  void AddActiveBullets(Bullet* bullet);
  void RemoveBullet(Bullet* bullet);
  void StopAllBullets();
  void StopAllEnemyBullets();

  size_t ActiveCount() const { return _activeBullets.size(); }
  size_t PeakCount() const { return _peak; }
  const std::vector<Engine::Ref<Bullet>>& ActiveBullets() const { return _activeBullets; }

  static void Reflect(Engine::ClassBuilder<BulletsController>&) {}

 private:
  void RemoveAt(size_t index);

  std::vector<Engine::Ref<Bullet>> _activeBullets;
  size_t _peak = 0;
};

// Marks a trigger volume along a side of the track that reflects bullets:
// the bullet's border sweep finds it, and a bullet entering its trigger
// counts too (the 0.1 s window keeps the two from reflecting twice).
class RecochetBound : public Engine::Component {
 public:
  BaseCore::CollisionVector _vectorCollision = BaseCore::CollisionVector::right;
  BaseCore::CollisionVector VectorCollision() const { return _vectorCollision; }

  void OnTriggerEnter(Engine::Collider* other) override;

  static void Reflect(Engine::ClassBuilder<RecochetBound>& b) {
    b.Field("_vectorCollision", &RecochetBound::_vectorCollision);
  }
};

}  // namespace Game
