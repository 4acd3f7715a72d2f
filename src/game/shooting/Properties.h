#pragma once
// The weapon-property family: guns with a fixed fire pattern per level, each
// keeping its own level (below 0: inactive) and firing on the common fire
// clock below. Unlike the vehicle's bonus controllers, whose levels the
// power-ups raise, a member's level changes only through SetLevel: the
// testers' weapon actions (ui/DebugOptions, "Weapons" category) raise the
// vehicle's rig of them, designer data starts a member at `_startLevel`
// (drones, showcase rigs), and the enemy shot sets its own level each time
// it is enabled.
//
// Bullet speed: a bullet's velocity is its direction from the shot settings
// times BaseBulletSpeed, and the directions are not unit vectors
// (directionForward is (0, 0, 5)): a straight bullet of the family flies at
// 5 x BaseBulletSpeed units per second, five times a bonus gun's (whose
// shoot points' forward axes are unit vectors). The enemy shot flies along
// -directionForward x its ShootingEnemy.BulletSpeed.
#include <vector>

#include "core/BonusType.h"
#include "engine/Component.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "engine/Template.h"
#include "services/SoundClip.h"

namespace Engine {
class GameObject;
class MeshRenderer;
class ParticleBurst;
class Sprite;
class Transform;
}  // namespace Engine

namespace BaseCore {
class IVehicle;
}

namespace Game {

class IShootingEnemy;

// The common fire clock of the family. Tick is called once per frame while
// the weapon is active; it returns the power of the shot to fire this frame
// (elapsed / interval, at least 1) or 0. At most one shot per frame; never
// two shots closer than minInterval, however short the interval; a paused
// frame moves the reference time on by the frame's step so that the elapsed
// time stands still.
struct FireClock {
  float lastTimeShoot = 0;

  float Tick(float now, float deltaTime, bool started, bool paused, float minInterval, float interval);
};

class Properties : public Engine::Component {
 public:
  Engine::Ref<BaseCore::IVehicle> _player;      // optional: the vehicle (Controllers::Player when unset)
  Engine::Sprite* _icon = nullptr;              // optional: the weapon's icon (the power-up's, in the rig)
  Engine::Ref<Engine::ParticleBurst> _shootFX;  // optional muzzle effect
  Engine::Ref<Engine::Transform> _gun;          // optional: the model that recoils
  // Designer data: the level set at Start (-1 leaves the member inactive).
  int _startLevel = -1;
  // Look of the bullets it launches: the root's scale, and a colour over the
  // template's own (a colour of alpha 0 keeps the template's).
  float _bulletScale = 1;
  Engine::Color _bulletColor{0, 0, 0, 0};

  virtual BaseCore::BonusType Type() const = 0;
  // Number of levels; 0 means unlimited.
  virtual int MaxLevel() const { return 0; }
  bool CanUpgrade() const { return MaxLevel() == 0 || _level < MaxLevel() - 1; }
  int Level() const { return _level; }
  // The weapon's picture (designer data), for whatever lists the weapons.
  Engine::Sprite* Icon() const { return _icon; }

  void Awake() override;
  void Start() override;

  // Clamps to [-1, MaxLevel - 1] (no upper bound when MaxLevel is 0).
  virtual void SetLevel(int newLevel);
  virtual void PlayShootFX(int count);
  // Every member recoils the same way: 0.25 units back, home in 0.1 s.
  virtual void PlayShootAnimation(float offset, const Engine::Vec3& direction);

  static void Reflect(Engine::ClassBuilder<Properties>& b);

 protected:
  BaseCore::IVehicle* player() const;
  float ShootFireRateMult() const;
  float ShootDamageMult() const;
  // True while a run is on (game started); `paused` tells the pause flag.
  static bool GameRunning(bool& paused);
  // One frame of a member's fire clock with shots `interval` seconds apart:
  // the power of the shot due this frame, 0 for none.
  static float TickClock(FireClock& clock, float minInterval, float interval);
  // One bullet through the bullets controller, in this member's look.
  void Launch(const Engine::TemplateRef& bulletTemplate, const Engine::Vec3& position, const Engine::Vec3& velocity,
              float power) const;
  // Stops the recoil and puts the gun back at rest.
  void ResetGun();

  int _level = -1;

 private:
  Engine::Sequence FireOffset(float offset, Engine::Vec3 direction);

  float _gunOffset = 0;
  Engine::Vec3 _gunStartPosition{0.0f};
};

// The front gun: one, two or three parallel bullets by level.
class PropertiesBaseShoot : public Properties {
 public:
  static constexpr float MinInterval = 0.08f;
  Engine::TemplateRef _bulletTemplate;
  std::vector<float> _powerInLevel;
  Engine::Ref<Engine::Transform> _bulletSpawnPoint;

  BaseCore::BonusType Type() const override { return BaseCore::BonusType::FrontShot; }
  int MaxLevel() const override { return 7; }
  // The fire clock's reference time, lastTimeShoot (the design names the
  // getter so; "List" is not a list).
  float GetListTimeShoot() const { return _clock.lastTimeShoot; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void GameStarted();
  void Shot(float power);
  void ShootSingle(const Engine::Vec3& position, float power);
  void ShootDouble(const Engine::Vec3& position, float power);
  void ShootThreeInRow(const Engine::Vec3& position, float power);

  bool ValidateData(std::string& field, std::string& problem) const override;
  static void Reflect(Engine::ClassBuilder<PropertiesBaseShoot>& b);

 private:
  FireClock _clock;
};

// Ricochets per level, for whoever reads them.
class PropertiesRicochet : public Properties {
 public:
  std::vector<int> _countRecochetInLevel;

  BaseCore::BonusType Type() const override { return BaseCore::BonusType::Ricochet; }
  int MaxLevel() const override { return static_cast<int>(_countRecochetInLevel.size()); }
  // -1 while inactive.
  int GetCountRecochet() const;

  static void Reflect(Engine::ClassBuilder<PropertiesRicochet>& b);
};

// Pairs of bullets spreading diagonally to both sides of one spawn point;
// joins the front gun's clock on every level change.
class PropertiesDiagonalShoot : public Properties {
 public:
  static constexpr float MinInterval = 0.08f;
  Engine::TemplateRef _bulletTemplate;
  Engine::Ref<Engine::Transform> _bulletSpawnPoint;
  std::vector<float> _powerInLevel;
  Engine::Ref<PropertiesBaseShoot> _baseShoot;

  BaseCore::BonusType Type() const override { return BaseCore::BonusType::SideShot; }
  int MaxLevel() const override { return 6; }
  float LastTimeShoot() const { return _clock.lastTimeShoot; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void GameStarted();
  void SetLevel(int newLevel) override;
  void Shot(float power);
  void ShootDiagonalSingle(Engine::Vec3 position, float power);
  void ShootDiagonalDouble(Engine::Vec3 position, float power);
  void ShootDiagonalThree(Engine::Vec3 position, float power);
  void ShootRight(const Engine::Vec3& position, float offset, const Engine::Vec3& velocity, float power);
  void ShootLeft(const Engine::Vec3& position, float offset, const Engine::Vec3& velocity, float power);

  bool ValidateData(std::string& field, std::string& problem) const override;
  static void Reflect(Engine::ClassBuilder<PropertiesDiagonalShoot>& b);

 private:
  FireClock _clock;
};

// Two satellite cannons firing ahead, and diagonally at higher levels, at
// twice the base rate fixed when the run starts.
class PropertiesSatelliteShoot : public Properties {
 public:
  static constexpr float MinInterval = 0.08f;
  Engine::TemplateRef _bulletTemplate;
  Engine::Ref<Engine::Transform> _leftCannon;
  Engine::Ref<Engine::Transform> _rightCannon;
  std::vector<float> _powerInLevel;

  BaseCore::BonusType Type() const override { return BaseCore::BonusType::Drons; }
  int MaxLevel() const override { return 6; }
  float BaseSpeed() const { return _baseSpeed; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void GameStarted();
  void SetLevel(int newLevel) override;
  void Shot(float power);
  void ShootSatelliteSingle(float power);
  void ShootSatelliteDouble(float power);
  void ShootSatelliteThree(float power);
  void ShootCannonRight(const Engine::Vec3& velocity, float power);
  void ShootCannonLeft(const Engine::Vec3& velocity, float power);

  bool ValidateData(std::string& field, std::string& problem) const override;
  static void Reflect(Engine::ClassBuilder<PropertiesSatelliteShoot>& b);

 private:
  FireClock _clock;
  float _baseSpeed = 2;
};

// Carried by each laser template of PropertiesLaserShoot: the laser's damage.
class LaserAlpha : public Engine::Component {
 public:
  float ShootingPower = 1;
  void SetPower(float power) { ShootingPower = power; }
  static void Reflect(Engine::ClassBuilder<LaserAlpha>&) {}
};

// Fires 1..5 laser beams (new copies of `_lasers` under `_parentLaserAlpha`)
// on its own slow clock; each beam starts opaque white and fades in 1/3 s,
// at most one beam leaving per frame. A beam damages the first block along
// its forward axis within `_range` once, with the large burst.
class PropertiesLaserShoot : public Properties {
 public:
  static constexpr float MinInterval = 0.3f;
  struct LaserData {
    Engine::Ref<Engine::GameObject> root;
    Engine::Ref<Engine::MeshRenderer> renderer;
    Engine::Color color{1, 1, 1, 1};
  };

  Engine::Ref<Engine::Transform> _parentLaserAlpha;
  std::vector<Engine::TemplateRef> _lasers;
  std::vector<float> _speedInLevel{1, 1, 1, 2, 2, 2};
  std::vector<int> _countInLevel{1, 3, 5, 1, 3, 5};
  SoundClip _sound = SoundClip::Laser;
  float _soundLevel = 0.4f;
  float _range = 16;
  Engine::LayerMask _blockLayer;

  BaseCore::BonusType Type() const override { return BaseCore::BonusType::Laser; }
  int MaxLevel() const override { return 6; }
  float Interval(int level) const;
  size_t LiveLasers() const { return _listLaser.size(); }

  void Update() override;
  void OnDestroy() override;
  void SetLevel(int newLevel) override;
  void Shot(float power);
  void ShootLaser(LaserData& data, float power);
  void UpdateLaser();

  bool ValidateData(std::string& field, std::string& problem) const override;
  static void Reflect(Engine::ClassBuilder<PropertiesLaserShoot>& b);

 private:
  void DamageAlong(Engine::Transform* beam, float damage);

  FireClock _clock;
  std::vector<LaserData> _listLaser;
};

// A shooting enemy's gun: active from every enable (level 0), a random 5 to
// 7 intervals before its first shot and 2 to 3 between shots, firing enemy
// bullets back along the track (-z). Rate, damage and bullet speed come from
// the enemy's ShootingEnemy. `_tell` (optional) grows and glows over the
// last `_tellTime` seconds before each shot, so the player sees it coming.
// With a `_wakeDistance`, an enemy placed on the track sleeps until the
// vehicle comes that close (waking counts as an enable: the random first
// delay starts then) and stops once the vehicle has passed it.
class PropertiesEnemyShoot : public Properties {
 public:
  static constexpr float MinInterval = 0.08f;
  Engine::Ref<IShootingEnemy> _shootingEnemy;
  Engine::TemplateRef _bulletTemplate;
  std::vector<float> _powerInLevel{1};
  Engine::Ref<Engine::Transform> _bulletSpawnPoint;
  Engine::Ref<Engine::Transform> _tell;
  float _tellTime = 0.6f;
  float _tellScale = 1.8f;
  float _wakeDistance = 0;  // 0: always awake

  BaseCore::BonusType Type() const override { return BaseCore::BonusType::FrontShot; }
  int MaxLevel() const override { return 7; }
  // The fire clock's reference time, lastTimeShoot (the design names the
  // getter so; "List" is not a list).
  float GetListTimeShoot() const { return _clock.lastTimeShoot; }
  float ShootInterval() const { return _shootInterval; }
  // Game time at which the next shot is due (reference + one interval).
  float NextShotTime() const { return _clock.lastTimeShoot + _shootInterval; }

  void Awake() override;
  // Every enable (a pooled enemy laid again, an enemy's gun switched back
  // on) restarts the random first delay.
  void OnEnable() override;
  // The tell goes with the gun (an enemy shot down, one back in the pool).
  void OnDisable() override;
  void Update() override;
  void GameStarted();
  void Shot(float power);
  void ShootSingle(const Engine::Vec3& position, float power);
  void ShootDouble(const Engine::Vec3& position, float power);
  void ShootThreeInRow(const Engine::Vec3& position, float power);

  bool ValidateData(std::string& field, std::string& problem) const override;
  static void Reflect(Engine::ClassBuilder<PropertiesEnemyShoot>& b);

 private:
  void UpdateTell();
  // False while the vehicle is farther ahead than the wake distance or past.
  bool VehicleInReach() const;

  FireClock _clock;
  bool _awake = true;
  float _shootInterval = 1;
  Engine::Rng _rnd;
  Engine::Vec3 _tellStartScale{1.0f};
};

}  // namespace Game
