/*
 * Fires a weapon on a clock and builds its projectiles. Update gathers frame time until the
 * interval has passed, then Shot works out damage and speed and calls the virtual ShootSingle for
 * each free point; the laser overrides that step to take a ray from the pool. ManualShoot enters
 * at the same step without the clock. Both record the points they fired from in _firedPoints,
 * which PlayShootFX reads afterwards, so the list must be filled before the effect is played.
 */
#include "game/shooting/WeaponBonusController.h"

#include <cmath>
#include <span>

#include "common/RixPool.h"
#include "common/Ticks.h"
#include "core/App.h"
#include "core/Controllers.h"
#include "core/DebugSwitches.h"
#include "core/Events.h"
#include "core/IGameRun.h"
#include "core/IVehicle.h"
#include "core/ShootSettings.h"
#include "data/WeaponBonusSO.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderers.h"
#include "game/shooting/Bullet.h"
#include "services/SoundProvider.h"

namespace Game {

CD_REGISTER_COMPONENT(WeaponBonusController);
CD_REGISTER_COMPONENT(LaserBonusController);
CD_REGISTER_COMPONENT(LaserRay);

using BaseCore::Controllers;

namespace {
constexpr float kShootPointRadius = 0.01f;

// This helper and the two below fall back to 1, the neutral factor, so that without settings the
// asset's values and the vehicle's multipliers apply unchanged.
float BaseShootDamage() {
  const ShootSettings* s = BaseCore::App::ShootSettings();
  return s ? s->BaseShootDamage : 1.0f;
}
float BaseFireRate() {
  const ShootSettings* s = BaseCore::App::ShootSettings();
  return s ? s->BaseFireRate : 1.0f;
}
float BaseBulletSpeed() {
  const ShootSettings* s = BaseCore::App::ShootSettings();
  return s ? s->BaseBulletSpeed : 1.0f;
}
}  // namespace

void WeaponBonusController::Reflect(Engine::ClassBuilder<WeaponBonusController>& b) {
  b.Base<BonusController>()
      .Field("_type", &WeaponBonusController::_type)
      .Field("_bulletTemplate", &WeaponBonusController::_bulletTemplate)
      .Field("_shootFX", &WeaponBonusController::_shootFX, Engine::kMayBeEmpty)
      .Field("_shootSound", &WeaponBonusController::_shootSound)
      .Field("_soundLevel", &WeaponBonusController::_soundLevel)
      .Field("_gun", &WeaponBonusController::_gun, Engine::kMayBeEmpty)
      .Field("_shootVariants", &WeaponBonusController::_shootVariants)
      .Field("_gunOffset", &WeaponBonusController::_gunOffset)
      .Field("_minInterval", &WeaponBonusController::_minInterval)
      .Field("_autoShooting", &WeaponBonusController::_autoShooting)
      .Field("_noShootLayers", &WeaponBonusController::_noShootLayers);
}

void LaserRay::Reflect(Engine::ClassBuilder<LaserRay>& b) {
  b.Field("_renderer", &LaserRay::_renderer)
      .Field("_trigger", &LaserRay::_trigger)
      .Field("_damagePeriod", &LaserRay::_damagePeriod)
      .Field("_fadePeriod", &LaserRay::_fadePeriod);
}

bool WeaponBonusController::ValidateData(std::string& field, std::string& problem) const {
  const auto* weapon = dynamic_cast<const Data::WeaponBonusSO*>(_bonus);
  if (!weapon) {
    field = "_bonus";
    problem = _bonus ? "\"" + _bonus->name() + "\" is not a weapon bonus asset (WeaponBonusSO)"
                     : "a weapon needs its weapon bonus asset";
    return false;
  }
  // Levels 0 .. MaxLevel each need a pattern; an unbounded bonus needs one.
  const int maxLevel = weapon->MaxLevel();
  // A MaxLevel of 3 needs 4 patterns, because level 0 has its own. At 0 or below one is enough,
  // since ShootVariant repeats the last pattern for higher levels.
  const size_t needed = static_cast<size_t>(maxLevel > 0 ? maxLevel + 1 : 1);
  if (_shootVariants.size() < needed) {
    field = "_shootVariants";
    problem = "has " + std::to_string(_shootVariants.size()) + " shot patterns; the levels 0.." +
              std::to_string(needed - 1) + " of \"" + weapon->name() + "\" need " + std::to_string(needed);
    return false;
  }
  if (!_bulletTemplate) {
    field = "_bulletTemplate";
    problem = "a weapon needs a projectile template";
    return false;
  }
  // Must follow the empty-template test, as it reads through the template. The component name is
  // virtual, so a laser is checked for a LaserRay instead of a Bullet.
  if (!_bulletTemplate.get()->RootHasComponent(ProjectileComponent())) {
    field = "_bulletTemplate";
    problem = "template \"" + _bulletTemplate.name() + "\" has no " + ProjectileComponent() + " on its root";
    return false;
  }
  return true;
}

void WeaponBonusController::Awake() {
  // The rest position is read once, before any recoil. FireOffset measures each kick from it, so
  // interrupted recoils cannot add up and push the gun away.
  if (Engine::Transform* gun = _gun.Get()) _gunStartPosition = gun->localPosition();
  _weaponBonus = dynamic_cast<Data::WeaponBonusSO*>(_bonus);
  // Room for the largest pattern is reserved up front, so that recording the fired points does not
  // allocate during play.
  size_t most = 0;
  for (const ShootSet& set : _shootVariants) most = std::max(most, set._shootPoint.size());
  _firedPoints.reserve(most);
}

void WeaponBonusController::OnEnable() {
  BaseCore::Events::OnGameStarted.Subscribe(this, &WeaponBonusController::GameStarted);
}

void WeaponBonusController::OnDisable() {
  BaseCore::Events::OnGameStarted.Unsubscribe(this, &WeaponBonusController::GameStarted);
}

// Time left on the clock from an earlier run must not bring the first shot of the new one forward.
void WeaponBonusController::GameStarted() { _shootTime = 0; }

const ShootSet* WeaponBonusController::ShootVariant(int level) const {
  if (level < 0 || _shootVariants.empty()) return nullptr;
  const size_t i = static_cast<size_t>(level);
  return &_shootVariants[i < _shootVariants.size() ? i : _shootVariants.size() - 1];
}

// The rate is a product of three factors: 2 shots per second on the asset, a vehicle multiplier of
// 1.5 and a base rate of 1 give 3, or about 0.33 s between shots. A rate of zero or less returns
// 0, which Update takes as "do not fire".
float WeaponBonusController::Interval() const {
  if (!_weaponBonus || _level < 0) return 0;
  const BaseCore::IVehicle* player = _player();
  const float rate =
      _weaponBonus->GetFireRateOnLevel(_level) * (player ? player->ShootFireRateMult() : 1.0f) * BaseFireRate();
  return rate > 0 ? 1.0f / rate : 0;
}

void WeaponBonusController::Update() {
  const BaseCore::IGameRun* game = Controllers::GameRun();
  if (!game || !game->IsGameStarted() || game->IsGamePause() || !_autoShooting || _level < 0) return;
  const float interval = Interval();
  if (interval <= 0) return;
  if (_shootTime > interval && _shootTime > _minInterval) {
    // The power makes up for the part of a frame by which the shot is late.
    Shot(_shootTime / interval);
    // The clock stands for one tick as it fires; a longer frame counts the
    // rest (a shorter one owes it), so the rate of fire and the damage per
    // second hold at any frame rate.
    _shootTime = Toolbox::BeyondTick(Engine::Time::deltaTime());
  } else {
    _shootTime += Engine::Time::deltaTime();
  }
}

// An empty mask skips the physics query. One slot in _colliders is enough, because what matters is
// whether anything overlaps, not what.
bool WeaponBonusController::PointBlocked(const Engine::Transform* point) {
  if (_noShootLayers.value == 0) return false;
  return Engine::Physics::OverlapSphereNonAlloc(point->position(), kShootPointRadius, std::span(_colliders),
                                                _noShootLayers) > 0;
}

void WeaponBonusController::Shot(float power) {
  if (!_weaponBonus || _level < 0) return;
  const BaseCore::IVehicle* player = _player();
  const float damageMult = player ? player->ShootDamageMult() : 1.0f;
  const float fireRateMult = player ? player->ShootFireRateMult() : 1.0f;
  const float damage = damageMult * _weaponBonus->GetDamageOnLevel(_level) * BaseShootDamage() * power;
  // The small exponent lets bullet speed follow the fire rate only faintly: doubling the rate
  // makes bullets about 7% faster.
  const float speed = BaseBulletSpeed() * std::pow(fireRateMult, 0.1f);
  _firedPoints.clear();
  if (const ShootSet* set = ShootVariant(_level)) {
    for (const auto& ref : set->_shootPoint) {
      Engine::Transform* point = ref.Get();
      // Blocked points stay out of _firedPoints and show no flash of their own. If all are
      // blocked, recoil and sound still play, and the flash appears where the emitter already
      // stands.
      if (!point || PointBlocked(point)) continue;
      ShootSingle(point, damage, speed);
      _firedPoints.push_back(point);
    }
  }
  if (_gun.Get()) PlayShootAnimation();
  if (BaseCore::DebugSwitches::Current().ShowShootVFX() && _shootFX.Get()) PlayShootFX(10);
  if (SoundProvider* sound = Controllers::SoundProvider.Get()) sound->PlaySound2D(_shootSound, _soundLevel);
}

// Size, pose, velocity, damage and colour are set before StartMove and before the bullet joins the
// active ones, so neither step meets a half-prepared bullet.
void WeaponBonusController::ShootSingle(Engine::Transform* point, float power, float speed) {
  BulletsController* bullets = Controllers::Bullets.Get();
  if (!bullets || !point) return;
  Bullet* bullet = bullets->CreateBullet(_bulletTemplate);
  if (!bullet) return;
  Engine::Transform* t = bullet->Transform() ? bullet->Transform() : bullet->transform();
  const float scale = _weaponBonus ? _weaponBonus->GetBulletScale(_level) : 1.0f;
  t->SetLocalScale(Engine::Vec3(scale));
  t->SetPositionAndRotation(point->position(), point->rotation());
  bullet->Velocity = point->forward() * speed;
  bullet->ShootingPower = power;
  if (_weaponBonus) bullet->SetColor(_weaponBonus->GetBulletColor(_level));
  bullet->StartMove();
  bullets->AddActiveBullets(bullet);
}

// Damage and speed are used as given, without the asset's or the vehicle's multipliers. A pattern
// index past the list is refused, whereas ShootVariant would fall back to the last pattern.
void WeaponBonusController::ManualShoot(int shootVariant, float power, float speed) {
  if (!IsAlive || shootVariant < 0 || static_cast<size_t>(shootVariant) >= _shootVariants.size()) return;
  _firedPoints.clear();
  for (const auto& ref : _shootVariants[static_cast<size_t>(shootVariant)]._shootPoint) {
    Engine::Transform* point = ref.Get();
    if (!point) continue;
    ShootSingle(point, power, speed);
    _firedPoints.push_back(point);
  }
  if (_gun.Get()) PlayShootAnimation();
  if (BaseCore::DebugSwitches::Current().ShowShootVFX() && _shootFX.Get()) PlayShootFX(10);
}

void WeaponBonusController::PlayShootFX(int count) {
  Engine::ParticleBurst* fx = _shootFX.Get();
  if (!fx || count <= 0) return;
  if (_weaponBonus && _level >= 0) fx->startColor = _weaponBonus->GetBulletColor(_level);
  if (_firedPoints.empty()) {
    fx->Emit(count);
    return;
  }
  // Particles live in world space, so one emitter serves every muzzle.
  const int n = static_cast<int>(_firedPoints.size());
  // Rounded up so that each point gets at least one particle: 10 over 3 points makes 4 each, 12 in
  // all.
  const int each = (count + n - 1) / n;
  Engine::Transform* t = fx->transform();
  for (Engine::Transform* point : _firedPoints) {
    t->SetPositionAndRotation(point->position(), point->rotation());
    fx->Emit(each);
  }
}

void WeaponBonusController::PlayShootAnimation() {
  // A new shot cuts off the recoil still running; otherwise two sequences would write the gun's
  // position in the same frames.
  StopAllSequences();
  if (gameObject()->activeInHierarchy() && isActiveAndEnabled()) StartSequence(FireOffset());
}

// The gun starts at the full offset and slides back evenly. As t grows by 10 per second, the
// return takes about 0.1 s; halfway, the default 0.03 has shrunk to 0.015.
Engine::Sequence WeaponBonusController::FireOffset() {
  Engine::Transform* gun = _gun.Get();
  if (!gun) co_return;
  float t = 0;
  while (true) {
    const float offset = _gunOffset * (1.0f - Engine::Clamp01(t));
    gun->SetLocalPosition(_gunStartPosition - Engine::Vec3(0, 0, 1) * offset);
    t += 10.0f * Engine::Time::deltaTime();
    co_await Engine::NextFrame();
    // The gun may be destroyed during the wait, so the pointer taken earlier is used again only
    // after this test.
    if (!_gun.Get()) co_return;
    if (t >= 1.0f) {
      gun->SetLocalPosition(_gunStartPosition);
      co_return;
    }
  }
}

// ---- Laser -------------------------------------------------------------------

void LaserBonusController::ShootSingle(Engine::Transform* point, float power, float) {
  // The speed argument goes unused: the ray becomes a child of the weapon and moves along with it.
  if (!point) return;
  Engine::GameObject* go = SimplePool::RixPool::GetObject(_bulletTemplate);
  if (!go) return;
  LaserRay* ray = go->GetComponent<LaserRay>();
  // An object without a ray would never return itself, so it is handed back here.
  if (!ray) {
    SimplePool::RixPool::ReturnObject(go);
    return;
  }
  go->transform()->SetPositionAndRotation(point->position(), point->rotation());
  go->transform()->SetParent(transform(), true);
  const Engine::Color color = _weaponBonus ? _weaponBonus->GetBulletColor(_level) : Engine::Color::White();
  ray->Shoot(power, color);
  if (SoundProvider* sound = Controllers::SoundProvider.Get()) sound->PlaySound2D(_shootSound, _soundLevel);
}

void LaserRay::Shoot(float damage, const Engine::Color& color) {
  Damage = damage;
  // A pooled object is the same LaserRay at each use, so the serial is what sets this shot apart
  // from the last.
  ++_shotSerial;
  gameObject()->SetActive(true);
  StopAllSequences();
  StartSequence(LaserShoot(color));
}

// Collider and colour are set anew because the previous use left the trigger off and the beam
// faded. The trigger goes off before the fade starts, so the fading beam no longer touches
// anything. With the defaults a ray lasts about 0.1 s.
Engine::Sequence LaserRay::LaserShoot(Engine::Color color) {
  Engine::Collider* trigger = _trigger.Get();
  if (trigger) trigger->SetEnabled(true);
  if (Engine::MeshRenderer* r = _renderer.Get()) r->SetColor(color);
  co_await Engine::WaitSeconds(_damagePeriod);
  if (Engine::Collider* tr = _trigger.Get()) tr->SetEnabled(false);
  float t = 0;
  while (true) {
    if (Engine::MeshRenderer* r = _renderer.Get()) r->SetColor(color.WithAlpha(color.a * (1.0f - Engine::Clamp01(t))));
    co_await Engine::NextFrame();
    // A fade period of zero ends the fade after one frame.
    t += _fadePeriod > 0 ? Engine::Time::deltaTime() / _fadePeriod : 1.0f;
    if (t >= 1.0f) break;
  }
  // Kept as the last step, since the pool may hand the object out again from here on.
  SimplePool::RixPool::ReturnObject(gameObject());
}

}  // namespace Game
