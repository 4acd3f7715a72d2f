#pragma once
// What an enemy gun (PropertiesEnemyShoot) reads of the enemy that carries
// it: the boss subsystem's ShootingEnemy (game/boss/Drone.h).
namespace Game {

class IShootingEnemy {
 public:
  virtual ~IShootingEnemy() = default;
  virtual float GetFireRate() const = 0;     // shots per second
  virtual float GetDamage() const = 0;       // damage factor of its bullets
  virtual float GetBulletSpeed() const = 0;  // its bullets fly along -directionForward x this
};

}  // namespace Game
