#pragma once
// The guns. A weapon bonus controller holds the level of one gun power-up
// (front shot, side shot, drones) and, while a run is on, fires it on its
// own clock: one bullet from each shoot point of the level's shot pattern,
// with damage, rate, size and colour from its weapon asset, the global shot
// settings and the vehicle's multipliers. A gun block carries one that does
// not fire by itself; the boss fires it through ManualShoot while the block
// lives (IsAlive, kept by the block). The laser controller fires laser rays
// from the same clock instead of bullets.
#include <array>
#include <vector>

#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "engine/Template.h"
#include "game/shooting/BonusController.h"
#include "game/shooting/ShootSet.h"
#include "services/SoundClip.h"

namespace Engine {
class Collider;
class MeshRenderer;
class ParticleBurst;
class Transform;
}  // namespace Engine
namespace Data {
class WeaponBonusSO;
}

namespace Game {

class WeaponBonusController : public BonusController {
 public:
  BaseCore::BonusType _type = BaseCore::BonusType::FrontShot;
  Engine::TemplateRef _bulletTemplate;
  Engine::Ref<Engine::ParticleBurst> _shootFX;  // optional muzzle flash
  SoundClip _shootSound = SoundClip::Ball;
  float _soundLevel = 1;
  Engine::Ref<Engine::Transform> _gun;   // optional: the model that recoils
  std::vector<ShootSet> _shootVariants;  // one per level
  float _gunOffset = 0.03f;
  float _minInterval = 0.02f;
  bool _autoShooting = true;
  Engine::LayerMask _noShootLayers;

  // A gun block's weapon fires on demand only while its block stands.
  bool IsAlive = true;

  BaseCore::BonusType Type() const override { return _type; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // One projectile from a shoot point (the laser overrides it).
  virtual void ShootSingle(Engine::Transform* point, float power, float speed);
  virtual void PlayShootAnimation();

  // Every point of the level's pattern that is not buried in a no-shoot
  // layer fires; then recoil, muzzle flash and the shot sound.
  void Shot(float power);
  // The boss's call: every point of the pattern, no overlap test, no sound.
  void ManualShoot(int shootVariant, float power, float speed);
  // Muzzle flash: `count` particles, shared out over the points just fired.
  void PlayShootFX(int count);
  void GameStarted();

  float ShootTime() const { return _shootTime; }
  // Seconds between shots at the current level with the vehicle's
  // multipliers; 0 when the weapon cannot fire.
  float Interval() const;
  Data::WeaponBonusSO* WeaponBonus() const { return _weaponBonus; }
  // The pattern of a level (the last one for levels past the list).
  const ShootSet* ShootVariant(int level) const;

  bool ValidateData(std::string& field, std::string& problem) const override;

  static void Reflect(Engine::ClassBuilder<WeaponBonusController>& b);

 protected:
  // The component class that the projectile template must carry.
  virtual const char* ProjectileComponent() const { return "Bullet"; }

  Data::WeaponBonusSO* _weaponBonus = nullptr;

 private:
  Engine::Sequence FireOffset();
  bool PointBlocked(const Engine::Transform* point);

  std::array<Engine::Collider*, 1> _colliders{};
  Engine::Vec3 _gunStartPosition{0.0f};
  float _shootTime = 0;
  // The points fired by the last shot, where the muzzle flash shows.
  std::vector<Engine::Transform*> _firedPoints;
};

// The laser power-up: the same clock, but each shoot point emits a laser ray.
class LaserBonusController : public WeaponBonusController {
 public:
  void ShootSingle(Engine::Transform* point, float power, float speed) override;

  static void Reflect(Engine::ClassBuilder<LaserBonusController>& b) { b.Base<WeaponBonusController>(); }

 protected:
  const char* ProjectileComponent() const override { return "LaserRay"; }
};

// One laser ray: a pooled beam whose trigger (its object tagged "Laser") is
// live for a short damage window, during which each block it touches takes
// Damage once; then the beam fades and goes back to the pool. Rays are not
// registered with the bullets controller.
class LaserRay : public Engine::Component {
 public:
  Engine::Ref<Engine::MeshRenderer> _renderer;  // the beam
  Engine::Ref<Engine::Collider> _trigger;
  float _damagePeriod = 0.05f;
  float _fadePeriod = 0.05f;
  float Damage = 0;

  // Counts the rays fired by this object, so that a block touched by both
  // of its colliders takes one ray's damage once.
  int ShotSerial() const { return _shotSerial; }

  void Shoot(float damage, const Engine::Color& color);
  Engine::Sequence LaserShoot(Engine::Color color);

  static void Reflect(Engine::ClassBuilder<LaserRay>& b);

 private:
  int _shotSerial = 0;
};

}  // namespace Game
