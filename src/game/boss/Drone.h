#pragma once
// Small components on models of the track's actors.
//
// Drone: a drone model hovering around its home relative to its parent. It
// trails behind the parent's sideways moves (up to 0.5 units, catching up
// when the move stops), drifts a little at random inside a box, spins its
// propellers and lifts itself while it is inside a wall.
//
// Shield: lets a shield model spend one level of the vehicle's shield
// (bound by a scene's event list; the game's code does not call it).
//
// ShootingEnemy: the data of an enemy that shoots at the vehicle, read by
// its PropertiesEnemyShoot.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Reflection.h"
#include "game/shooting/IShootingEnemy.h"

namespace Engine {
class Collider;
class Transform;
}  // namespace Engine

class Drone : public Engine::Component {
 public:
  float _verticalShift = 0.75f;
  Engine::LayerMask _wallsLayer;
  std::vector<Engine::Ref<Engine::Transform>> _vints;  // the propellers
  float _randomSize = 0.2f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // Picks the next drift (within ±_randomSize / 2 per axis) and how long
  // until the one after (0.5 to 1 s).
  void RandomMove();

  float SideSpeed() const { return _sideSpeed; }
  const Engine::Vec3& RandomOffset() const { return _randomOffset; }
  const Engine::Vec3& NeedRandomOffset() const { return _needRandomOffset; }
  const Engine::Vec3& StartOffset() const { return _startOffset; }
  bool NormalPosition() const { return _normalPosition; }
  // Tests: a known stream of drifts.
  void SeedForTests(uint64_t seed) { _rnd.Seed(seed); }

  static void Reflect(Engine::ClassBuilder<Drone>& b);

 private:
  std::vector<float> _vintSpeed;
  bool _normalPosition = true;
  Engine::Vec3 _startOffset{0.0f};
  Engine::Vec3 _shiftOffset{0.0f};
  Engine::Vec3 _needOffset{0.0f};
  Engine::Vec3 _randomOffset{0.0f};
  Engine::Vec3 _needRandomOffset{0.0f};
  float _sideMove = 0;
  float _lastX = 0;
  float _sideSpeed = 0;
  float _moveTime = 0;
  float _movePeriod = 0;
  Engine::Rng _rnd;
};

class Shield : public Engine::Component {
 public:
  void SpendShield();
  static void Reflect(Engine::ClassBuilder<Shield>& b);
};

class ShootingEnemy : public Engine::Component, public Game::IShootingEnemy {
 public:
  float FireRate = 1;     // shots per second
  float Damage = 1;       // damage factor of its bullets
  float BulletSpeed = 1;  // its bullets fly along -directionForward x this (5 units a second per 1)

  float GetFireRate() const override { return FireRate; }
  float GetDamage() const override { return Damage; }
  float GetBulletSpeed() const override { return BulletSpeed; }

  bool ValidateData(std::string& field, std::string& problem) const override;

  static void Reflect(Engine::ClassBuilder<ShootingEnemy>& b) {
    b.Field("FireRate", &ShootingEnemy::FireRate)
        .Field("Damage", &ShootingEnemy::Damage)
        .Field("BulletSpeed", &ShootingEnemy::BulletSpeed);
  }
};
