/*
 * Turns elapsed game time into shots. A gun ticks its fire clock every frame; when the clock
 * releases a shot, the gun works out the damage from its level, the multipliers and the clock's
 * power, then sends bullets through one shared launch path or, for the laser, spawns fading beams
 * that hit at once by raycast. A shot released late carries proportionally more power, so damage
 * over time does not depend on the frame rate. That makes stale clocks dangerous: waiting time
 * turns into damage, which is why clocks are moved when a run starts, a gun is raised or an enemy
 * wakes. Level -1 keeps a gun silent.
 */
#include "game/shooting/Properties.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/DebugSwitches.h"
#include "core/Events.h"
#include "core/IGameRun.h"
#include "core/IVehicle.h"
#include "core/ShootSettings.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderers.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/EnemyShotStats.h"
#include "game/shooting/IDamageable.h"
#include "game/shooting/IShootingEnemy.h"
#include "services/SoundProvider.h"

namespace Game {

CD_REGISTER_COMPONENT(PropertiesBaseShoot);
CD_REGISTER_COMPONENT(PropertiesRicochet);
CD_REGISTER_COMPONENT(PropertiesDiagonalShoot);
CD_REGISTER_COMPONENT(PropertiesSatelliteShoot);
CD_REGISTER_COMPONENT(PropertiesLaserShoot);
CD_REGISTER_COMPONENT(LaserAlpha);
CD_REGISTER_COMPONENT(PropertiesEnemyShoot);

using BaseCore::Controllers;
using Engine::Vec3;

namespace {
// Falls back to a default-constructed ShootSettings when the app has none, so callers can use the
// reference without a null check. The defaults are built once and live until exit.
const ShootSettings& Settings() {
  static const ShootSettings defaults;
  const ShootSettings* s = BaseCore::App::ShootSettings();
  return s ? *s : defaults;
}

// Levels past the end of the table use its last entry: with 6 entries, level 8 reads index 5. A
// negative level or an empty table gives 0, which makes the damage 0 instead of reading out of
// bounds.
float PowerAt(const std::vector<float>& table, int level) {
  if (table.empty() || level < 0) return 0;
  return table[std::min(static_cast<size_t>(level), table.size() - 1)];
}

// Fills `field` and `problem` only on failure. The Bullet must sit on the template's root; one on
// a child does not pass.
bool NeedsBulletTemplate(const Engine::TemplateRef& t, std::string& field, std::string& problem) {
  if (!t) {
    field = "_bulletTemplate";
    problem = "a gun needs a bullet template";
    return false;
  }
  if (!t.get()->RootHasComponent("Bullet")) {
    field = "_bulletTemplate";
    problem = "template \"" + t.name() + "\" has no Bullet on its root";
    return false;
  }
  return true;
}

// Asks for at least `levels` entries; extra ones are accepted. PowerAt would quietly repeat the
// last entry of a short table, so this is where a missing level shows up.
bool NeedsLevels(const std::vector<float>& table, size_t levels, std::string& field, std::string& problem) {
  if (table.size() >= levels) return true;
  field = "_powerInLevel";
  problem = "has " + std::to_string(table.size()) + " entries; the levels need " + std::to_string(levels);
  return false;
}

}  // namespace

// The one way a bullet leaves any gun here. Does nothing when the scene has no bullets controller
// or the controller returns no bullet, so callers need no check of their own.
void Properties::Launch(const Engine::TemplateRef& bulletTemplate, const Vec3& position, const Vec3& velocity,
                        float power) const {
  BulletsController* bullets = Controllers::Bullets.Get();
  if (!bullets) return;
  Bullet* bullet = bullets->CreateBullet(bulletTemplate);
  if (!bullet) return;
  Engine::Transform* tr = bullet->Transform() ? bullet->Transform() : bullet->transform();
  // The bullet comes from a pool, so scale and position are written at every launch. Both must
  // precede StartMove, or the flight would begin from wherever the pooled object was.
  tr->SetLocalScale(Vec3(_bulletScale));
  tr->SetPosition(position);
  // Alpha 0 in _bulletColor means no tint: the bullet's colour is then left untouched.
  if (_bulletColor.a > 0) bullet->SetColor(_bulletColor);
  bullet->ShootingPower = power;
  bullet->Velocity = velocity;
  bullet->StartMove();
  // Registered last, once it is placed and moving; the controller's stop-all calls work on this
  // list, so an unregistered bullet would outlive them.
  bullets->AddActiveBullets(bullet);
}

// ---- Fire clock --------------------------------------------------------------

float FireClock::Tick(float now, float deltaTime, bool started, bool paused, float minInterval, float interval) {
  // Returns 0 for no shot, otherwise the elapsed time in intervals, at least 1. With an interval
  // of 0.1 s and frames of 0.04 s it fires at 0.12 s with power 1.2. minInterval caps how often it
  // fires without losing damage: with an interval of 0.05 s and a gap of 0.1 s, it fires every 0.1
  // s with power 2.
  if (!started) return 0;
  if (paused) {
    // Moves the last shot along with the clock, so the time since it stays the same through a
    // pause and no power builds up.
    lastTimeShoot += deltaTime;
    return 0;
  }
  const float elapsed = now - lastTimeShoot;
  if (elapsed < minInterval) return 0;
  // A stopped rate (multiplier 0) or a broken interval never fires.
  if (!(interval > 0) || !std::isfinite(interval)) return 0;
  const float power = elapsed / interval;
  if (power < 1) return 0;
  // The time past the interval is not carried over to the next shot, because the returned power
  // already contains it; keeping both would count it twice.
  lastTimeShoot = now;
  return power;
}

// ---- Properties --------------------------------------------------------------

void Properties::Reflect(Engine::ClassBuilder<Properties>& b) {
  // These four references may be empty in the data, so code that uses _player, _shootFX or _gun
  // tests it first.
  b.Field("_player", &Properties::_player, Engine::kMayBeEmpty)
      .Field("_icon", &Properties::_icon, Engine::kMayBeEmpty)
      .Field("_shootFX", &Properties::_shootFX, Engine::kMayBeEmpty)
      .Field("_gun", &Properties::_gun, Engine::kMayBeEmpty)
      .Field("_startLevel", &Properties::_startLevel)
      .Field("_bulletScale", &Properties::_bulletScale)
      .Field("_bulletColor", &Properties::_bulletColor);
}

void Properties::Awake() {
  // The rest position of the gun. Every recoil is measured from it, so it has to be read before
  // the first one moves the gun.
  if (Engine::Transform* gun = _gun.Get()) _gunStartPosition = gun->localPosition();
}

void Properties::Start() {
  if (_startLevel >= 0) SetLevel(_startLevel);
}

// Keeps the level within -1 and MaxLevel() - 1; a MaxLevel() of 0 means no upper limit. With 6
// levels, 9 becomes 5 and -4 becomes -1. The inner max keeps the upper bound from falling below
// -1, since std::clamp is undefined when its bounds are reversed.
void Properties::SetLevel(int newLevel) {
  const int upper = MaxLevel() == 0 ? INT_MAX : MaxLevel() - 1;
  _level = std::clamp(newLevel, -1, std::max(upper, -1));
}

void Properties::PlayShootFX(int count) {
  if (Engine::ParticleBurst* fx = _shootFX.Get(); fx && count > 0 && BaseCore::DebugSwitches::Current().ShowShootVFX())
    fx->Emit(count);
}

void Properties::PlayShootAnimation(float, const Vec3&) {
  if (!_gun.Get()) return;
  // A recoil still running is stopped first, otherwise two sequences would write the gun's
  // position in the same frames. The new one starts from the rest position, so rapid fire does not
  // push the gun further and further back.
  StopAllSequences();
  if (gameObject()->activeInHierarchy() && isActiveAndEnabled())
    StartSequence(FireOffset(0.05f, -Settings().directionForward));
}

// Jumps the gun by `offset` along `direction`, then lets it slide home at 0.5 units per second: an
// offset of 0.05 takes 0.1 s. Each position is computed from the rest position, so rounding does
// not add up.
Engine::Sequence Properties::FireOffset(float offset, Vec3 direction) {
  _gunOffset = offset;
  while (_gunOffset > 0) {
    // Fetched again after every wait, because the gun can be destroyed while the sequence is
    // suspended.
    Engine::Transform* gun = _gun.Get();
    if (!gun) co_return;
    gun->SetLocalPosition(_gunStartPosition + direction * _gunOffset);
    _gunOffset -= 0.5f * Engine::Time::deltaTime();
    co_await Engine::NextFrame();
  }
  // The loop's last written offset is still above zero, so the exact rest position is set here.
  if (Engine::Transform* gun = _gun.Get()) gun->SetLocalPosition(_gunStartPosition);
}

// Ends a recoil halfway and puts the gun back at once, for a gun that starts over.
void Properties::ResetGun() {
  StopAllSequences();
  _gunOffset = 0;
  if (Engine::Transform* gun = _gun.Get()) gun->SetLocalPosition(_gunStartPosition);
}

// The vehicle set in the data wins; otherwise the scene's current one is used, which can be null.
// The two multipliers below then read as 1.
BaseCore::IVehicle* Properties::player() const {
  if (BaseCore::IVehicle* p = _player.Get()) return p;
  return Controllers::Vehicle();
}
float Properties::ShootFireRateMult() const {
  const BaseCore::IVehicle* p = player();
  return p ? p->ShootFireRateMult() : 1.0f;
}
float Properties::ShootDamageMult() const {
  const BaseCore::IVehicle* p = player();
  return p ? p->ShootDamageMult() : 1.0f;
}

// Feeds the clock from the engine's time and the run's state. The clock is passed in because each
// gun keeps its own.
float Properties::TickClock(FireClock& clock, float minInterval, float interval) {
  bool paused = false;
  const bool started = GameRunning(paused);
  return clock.Tick(Engine::Time::time(), Engine::Time::deltaTime(), started, paused, minInterval, interval);
}

// Without a game run this reports not started, so guns ticking through here stay silent in such a
// scene. `paused` is written in every case.
bool Properties::GameRunning(bool& paused) {
  const BaseCore::IGameRun* game = Controllers::GameRun();
  paused = game && game->IsGamePause();
  return game && game->IsGameStarted();
}

// ---- Front gun ---------------------------------------------------------------

void PropertiesBaseShoot::Reflect(Engine::ClassBuilder<PropertiesBaseShoot>& b) {
  b.Base<Properties>()
      .Field("_bulletTemplate", &PropertiesBaseShoot::_bulletTemplate)
      .Field("_powerInLevel", &PropertiesBaseShoot::_powerInLevel)
      .Field("_bulletSpawnPoint", &PropertiesBaseShoot::_bulletSpawnPoint);
}

bool PropertiesBaseShoot::ValidateData(std::string& field, std::string& problem) const {
  // Seven levels, 0 to 6, each with its own power.
  return NeedsBulletTemplate(_bulletTemplate, field, problem) && NeedsLevels(_powerInLevel, 7, field, problem);
}

void PropertiesBaseShoot::OnEnable() {
  BaseCore::Events::OnGameStarted.Subscribe(this, &PropertiesBaseShoot::GameStarted);
}
void PropertiesBaseShoot::OnDisable() {
  BaseCore::Events::OnGameStarted.Unsubscribe(this, &PropertiesBaseShoot::GameStarted);
}
// Starts counting from now. Without this, 10 s spent waiting before the start would give a first
// shot of power 20 at an interval of 0.5 s.
void PropertiesBaseShoot::GameStarted() { _clock.lastTimeShoot = Engine::Time::time(); }

void PropertiesBaseShoot::Update() {
  if (_level < 0) return;
  const float rate = ShootFireRateMult();
  // A rate of zero or less passes an interval of 0, which the clock treats as do not fire; this
  // also avoids dividing by zero.
  const float power = TickClock(_clock, MinInterval, rate > 0 ? 1.0f / rate : 0.0f);
  if (power > 0) Shot(power);
}

void PropertiesBaseShoot::Shot(float power) {
  if (_level < 0) return;
  // Each bullet of the volley gets this whole amount; it is not shared out. A double shot that
  // hits with both bullets does twice the damage.
  const float damage = ShootDamageMult() * PowerAt(_powerInLevel, _level) * power;
  Engine::Transform* spawn = _bulletSpawnPoint.Get();
  const Vec3 position = spawn ? spawn->position() : transform()->position();
  // The pattern repeats every three levels while the power table keeps going: levels 0, 3 and 6
  // fire one bullet, 1 and 4 two, 2 and 5 three. Level 4 is thus the double shot of level 1 with
  // the power of entry 4.
  switch (_level % 3) {
    case 0: ShootSingle(position, damage); break;
    case 1: ShootDouble(position, damage); break;
    default: ShootThreeInRow(position, damage); break;
  }
  PlayShootAnimation(0.05f, -Settings().directionForward);
  if (_shootFX.Get()) PlayShootFX(10);
}

void PropertiesBaseShoot::ShootSingle(const Vec3& position, float power) {
  const ShootSettings& s = Settings();
  Launch(_bulletTemplate, position, s.directionForward * s.BaseBulletSpeed, power);
}
void PropertiesBaseShoot::ShootDouble(const Vec3& position, float power) {
  ShootSingle(position + Vec3(0.07f, 0, 0), power);
  ShootSingle(position - Vec3(0.07f, 0, 0), power);
}
void PropertiesBaseShoot::ShootThreeInRow(const Vec3& position, float power) {
  ShootSingle(position + Vec3(0.1f, 0, 0), power);
  ShootSingle(position - Vec3(0.1f, 0, 0), power);
  ShootSingle(position, power);
}

// ---- Ricochet ----------------------------------------------------------------

void PropertiesRicochet::Reflect(Engine::ClassBuilder<PropertiesRicochet>& b) {
  b.Base<Properties>().Field("_countRecochetInLevel", &PropertiesRicochet::_countRecochetInLevel);
}

// Returns -1 with no level or no table, which differs from a table entry of 0. Levels past the
// table use its last entry.
int PropertiesRicochet::GetCountRecochet() const {
  if (_level < 0 || _countRecochetInLevel.empty()) return -1;
  return _countRecochetInLevel[std::min(static_cast<size_t>(_level), _countRecochetInLevel.size() - 1)];
}

// ---- Diagonal shot -----------------------------------------------------------

void PropertiesDiagonalShoot::Reflect(Engine::ClassBuilder<PropertiesDiagonalShoot>& b) {
  b.Base<Properties>()
      .Field("_bulletTemplate", &PropertiesDiagonalShoot::_bulletTemplate)
      .Field("_bulletSpawnPoint", &PropertiesDiagonalShoot::_bulletSpawnPoint)
      .Field("_powerInLevel", &PropertiesDiagonalShoot::_powerInLevel)
      .Field("_baseShoot", &PropertiesDiagonalShoot::_baseShoot);
}

bool PropertiesDiagonalShoot::ValidateData(std::string& field, std::string& problem) const {
  // Six levels, 0 to 5: two rounds of the three patterns in Shot.
  return NeedsBulletTemplate(_bulletTemplate, field, problem) && NeedsLevels(_powerInLevel, 6, field, problem);
}

void PropertiesDiagonalShoot::OnEnable() {
  BaseCore::Events::OnGameStarted.Subscribe(this, &PropertiesDiagonalShoot::GameStarted);
}
void PropertiesDiagonalShoot::OnDisable() {
  BaseCore::Events::OnGameStarted.Unsubscribe(this, &PropertiesDiagonalShoot::GameStarted);
}
void PropertiesDiagonalShoot::GameStarted() { _clock.lastTimeShoot = Engine::Time::time(); }

// Copies the front gun's last shot time. Both guns derive their interval from the same rate
// multiplier, so a shared starting point keeps their volleys together, and time spent without a
// level does not become power.
void PropertiesDiagonalShoot::SetLevel(int newLevel) {
  Properties::SetLevel(newLevel);
  // Fire in step with the front gun from now on.
  if (const PropertiesBaseShoot* front = _baseShoot.Get()) _clock.lastTimeShoot = front->GetListTimeShoot();
}

void PropertiesDiagonalShoot::Update() {
  if (_level < 0) return;
  const float rate = ShootFireRateMult();
  const float power = TickClock(_clock, MinInterval, rate > 0 ? 1.0f / rate : 0.0f);
  if (power > 0) Shot(power);
}

void PropertiesDiagonalShoot::Shot(float power) {
  if (_level < 0) return;
  const float damage = ShootDamageMult() * PowerAt(_powerInLevel, _level) * power;
  Engine::Transform* spawn = _bulletSpawnPoint.Get();
  const Vec3 position = spawn ? spawn->position() : transform()->position();
  // Same three-level cycle as the front gun, but in mirrored pairs: two, four or six bullets, each
  // with the full damage.
  switch (_level % 3) {
    case 0: ShootDiagonalSingle(position, damage); break;
    case 1: ShootDiagonalDouble(position, damage); break;
    default: ShootDiagonalThree(position, damage); break;
  }
}

void PropertiesDiagonalShoot::ShootDiagonalSingle(Vec3 position, float power) {
  const ShootSettings& s = Settings();
  // `position` is taken by value, so stepping it back leaves the caller's spawn point alone.
  position.z -= 0.2f;
  ShootRight(position, 0.42f, s.directionDiagonalRight, power);
  ShootLeft(position, 0.42f, s.directionDiagonalLeft, power);
}

void PropertiesDiagonalShoot::ShootDiagonalDouble(Vec3 position, float power) {
  const ShootSettings& s = Settings();
  // Each pair starts a little further back than the one before (cumulative).
  position.z -= 0.1f;
  // Subtracting 0.5 from x on the right and adding it on the left keeps the pair mirrored. The
  // result is not normalised, so this changes the speed as well as the angle.
  ShootRight(position, 0.45f, s.directionDiagonalRight - Vec3(0.5f, 0, 0), power);
  ShootLeft(position, 0.45f, s.directionDiagonalLeft + Vec3(0.5f, 0, 0), power);
  // Adds to the first step: this pair starts 0.29 behind the spawn point.
  position.z -= 0.19f;
  ShootRight(position, 0.5f, s.directionDiagonalRightDouble, power);
  ShootLeft(position, 0.5f, s.directionDiagonalLeftDouble, power);
}

// Three mirrored pairs, each wider and further back than the last: 0.01, 0.06 and 0.19 behind the
// spawn point, at 0.12, 0.22 and 0.3 to each side.
void PropertiesDiagonalShoot::ShootDiagonalThree(Vec3 position, float power) {
  const ShootSettings& s = Settings();
  position.z -= 0.01f;
  ShootRight(position, 0.12f, s.directionDiagonalRightThree, power);
  ShootLeft(position, 0.12f, s.directionDiagonalLeftThree, power);
  position.z -= 0.05f;
  ShootRight(position, 0.22f, s.directionDiagonalRight, power);
  ShootLeft(position, 0.22f, s.directionDiagonalLeft, power);
  position.z -= 0.13f;
  ShootRight(position, 0.3f, s.directionDiagonalRightDouble, power);
  ShootLeft(position, 0.3f, s.directionDiagonalLeftDouble, power);
}

// `velocity` is a direction in units of BaseBulletSpeed: one of length 2 flies twice as fast.
void PropertiesDiagonalShoot::ShootRight(const Vec3& position, float offset, const Vec3& velocity, float power) {
  Launch(_bulletTemplate, position + Vec3(offset, 0, 0), velocity * Settings().BaseBulletSpeed, power);
}
void PropertiesDiagonalShoot::ShootLeft(const Vec3& position, float offset, const Vec3& velocity, float power) {
  Launch(_bulletTemplate, position - Vec3(offset, 0, 0), velocity * Settings().BaseBulletSpeed, power);
}

// ---- Satellite shot ----------------------------------------------------------

void PropertiesSatelliteShoot::Reflect(Engine::ClassBuilder<PropertiesSatelliteShoot>& b) {
  b.Base<Properties>()
      .Field("_bulletTemplate", &PropertiesSatelliteShoot::_bulletTemplate)
      .Field("_leftCannon", &PropertiesSatelliteShoot::_leftCannon)
      .Field("_rightCannon", &PropertiesSatelliteShoot::_rightCannon)
      .Field("_powerInLevel", &PropertiesSatelliteShoot::_powerInLevel);
}

bool PropertiesSatelliteShoot::ValidateData(std::string& field, std::string& problem) const {
  return NeedsBulletTemplate(_bulletTemplate, field, problem) && NeedsLevels(_powerInLevel, 6, field, problem);
}

void PropertiesSatelliteShoot::OnEnable() {
  BaseCore::Events::OnGameStarted.Subscribe(this, &PropertiesSatelliteShoot::GameStarted);
}
void PropertiesSatelliteShoot::OnDisable() {
  BaseCore::Events::OnGameStarted.Unsubscribe(this, &PropertiesSatelliteShoot::GameStarted);
}
// Samples the rate once per run, at twice the multiplier: a multiplier of 1.5 gives 3 volleys per
// second, an interval of about 0.33 s. Damage, in contrast, reads its multiplier at each shot.
void PropertiesSatelliteShoot::GameStarted() { _baseSpeed = ShootFireRateMult() * 2; }

void PropertiesSatelliteShoot::SetLevel(int newLevel) {
  Properties::SetLevel(newLevel);
  // The cannons are visible only while the gun has a level: 0 or more shows them, -1 hides them.
  if (newLevel >= 0) {
    if (Engine::Transform* l = _leftCannon.Get()) l->gameObject()->SetActive(true);
    if (Engine::Transform* r = _rightCannon.Get()) r->gameObject()->SetActive(true);
  } else if (newLevel == -1) {
    if (Engine::Transform* l = _leftCannon.Get()) l->gameObject()->SetActive(false);
    if (Engine::Transform* r = _rightCannon.Get()) r->gameObject()->SetActive(false);
  }
  // Restarts the count, so the time before the gun was raised does not arrive as one huge shot: 30
  // s at 2 volleys per second would be power 60.
  _clock.lastTimeShoot = Engine::Time::time();
}

void PropertiesSatelliteShoot::Update() {
  if (_level < 0) return;
  const float power = TickClock(_clock, MinInterval, _baseSpeed > 0 ? 1.0f / _baseSpeed : 0.0f);
  if (power > 0) Shot(power);
}

void PropertiesSatelliteShoot::Shot(float power) {
  if (_level < 0) return;
  const float damage = ShootDamageMult() * power * PowerAt(_powerInLevel, _level);
  // The patterns build on each other: two bullets, then those plus four diagonals, then those six
  // plus four more, ten in all. Each carries the full damage.
  switch (_level % 3) {
    case 0: ShootSatelliteSingle(damage); break;
    case 1: ShootSatelliteDouble(damage); break;
    default: ShootSatelliteThree(damage); break;
  }
}

void PropertiesSatelliteShoot::ShootSatelliteSingle(float power) {
  // The extra 0.5 on z makes these straight bullets' velocity differ from the front gun's, which
  // uses directionForward alone.
  const Vec3 ahead = Settings().directionForward + Vec3(0, 0, 0.5f);
  ShootCannonRight(ahead, power);
  ShootCannonLeft(ahead, power);
}

void PropertiesSatelliteShoot::ShootSatelliteDouble(float power) {
  const ShootSettings& s = Settings();
  ShootSatelliteSingle(power);
  // Both cannons fire both diagonals, so the paths of the two cannons cross.
  ShootCannonRight(s.directionDiagonalRight, power);
  ShootCannonRight(s.directionDiagonalLeft, power);
  ShootCannonLeft(s.directionDiagonalRight, power);
  ShootCannonLeft(s.directionDiagonalLeft, power);
}

void PropertiesSatelliteShoot::ShootSatelliteThree(float power) {
  const ShootSettings& s = Settings();
  ShootSatelliteDouble(power);
  ShootCannonRight(s.directionDiagonalRightThree + Vec3(0, 0, 0.3f), power);
  ShootCannonLeft(s.directionDiagonalRightThree + Vec3(0, 0, 0.3f), power);
  ShootCannonRight(s.directionDiagonalLeftThree + Vec3(0, 0, 0.3f), power);
  ShootCannonLeft(s.directionDiagonalLeftThree + Vec3(0, 0, 0.3f), power);
}

void PropertiesSatelliteShoot::ShootCannonRight(const Vec3& velocity, float power) {
  Engine::Transform* cannon = _rightCannon.Get();
  if (!cannon) return;
  Launch(_bulletTemplate, cannon->position() + Vec3(0, 0, 0.1f), velocity * Settings().BaseBulletSpeed, power);
}
void PropertiesSatelliteShoot::ShootCannonLeft(const Vec3& velocity, float power) {
  Engine::Transform* cannon = _leftCannon.Get();
  if (!cannon) return;
  Launch(_bulletTemplate, cannon->position() + Vec3(0, 0, 0.1f), velocity * Settings().BaseBulletSpeed, power);
}

// ---- Laser shot --------------------------------------------------------------

void PropertiesLaserShoot::Reflect(Engine::ClassBuilder<PropertiesLaserShoot>& b) {
  b.Base<Properties>()
      .Field("_parentLaserAlpha", &PropertiesLaserShoot::_parentLaserAlpha)
      .Field("_lasers", &PropertiesLaserShoot::_lasers)
      .Field("_speedInLevel", &PropertiesLaserShoot::_speedInLevel)
      .Field("_countInLevel", &PropertiesLaserShoot::_countInLevel)
      .Field("_sound", &PropertiesLaserShoot::_sound)
      .Field("_soundLevel", &PropertiesLaserShoot::_soundLevel)
      .Field("_range", &PropertiesLaserShoot::_range)
      .Field("_blockLayer", &PropertiesLaserShoot::_blockLayer);
}

bool PropertiesLaserShoot::ValidateData(std::string& field, std::string& problem) const {
  // Tested first because max_element below is dereferenced, which needs a table that is not empty.
  if (_speedInLevel.size() < 6 || _countInLevel.size() < 6) {
    field = _speedInLevel.size() < 6 ? "_speedInLevel" : "_countInLevel";
    problem = "needs an entry for each of the 6 levels";
    return false;
  }
  // Beam i is made from template i, so the list must be as long as the largest count of any level.
  const int most = *std::max_element(_countInLevel.begin(), _countInLevel.end());
  if (most > static_cast<int>(_lasers.size())) {
    field = "_lasers";
    problem = "has " + std::to_string(_lasers.size()) + " laser templates; a level fires " + std::to_string(most);
    return false;
  }
  for (const Engine::TemplateRef& t : _lasers) {
    if (!t || !t.get()->RootHasComponent("LaserAlpha")) {
      field = "_lasers";
      problem = "every laser template needs LaserAlpha on its root";
      return false;
    }
  }
  return true;
}

float PropertiesLaserShoot::Interval(int level) const {
  if (level < 0 || _speedInLevel.empty()) return 0;
  const float speed = _speedInLevel[std::min(static_cast<size_t>(level), _speedInLevel.size() - 1)];
  const float rate = ShootFireRateMult() * 0.14f * speed;
  return rate > 0 ? 1.0f / rate : 0.0f;
}

void PropertiesLaserShoot::SetLevel(int newLevel) {
  Properties::SetLevel(newLevel);
  // Raised from nothing: the first laser leaves as soon as the gap allows.
  if (_level == 0) _clock.lastTimeShoot = Engine::Time::time() - Interval(0);
}

void PropertiesLaserShoot::Update() {
  // Runs before the level test, so beams already fired finish fading after the gun loses its
  // level. It also comes before Shot, so a new beam shows at full alpha in its first frame.
  UpdateLaser();
  if (_level < 0) return;
  const float power = TickClock(_clock, MinInterval, Interval(_level));
  if (power > 0) Shot(power);
}

void PropertiesLaserShoot::Shot(float power) {
  if (_level < 0 || _countInLevel.empty()) return;
  if (SoundProvider* sound = Controllers::SoundProvider.Get()) sound->PlaySound2D(_sound, _soundLevel);
  const int count = _countInLevel[std::min(static_cast<size_t>(_level), _countInLevel.size() - 1)];
  Engine::Transform* parent = _parentLaserAlpha.Get() ? _parentLaserAlpha.Get() : transform();
  // The level is not part of the damage; it acts through the number of beams and the interval.
  // Each beam deals the full amount.
  const float damage = ShootDamageMult() * 7 * power;
  for (int i = 0; i < count && i < static_cast<int>(_lasers.size()); ++i) {
    Engine::GameObject* go = Engine::Instantiate(_lasers[static_cast<size_t>(i)], parent);
    if (!go) continue;
    // The power is handed over before the object is activated.
    if (LaserAlpha* alpha = go->GetComponent<LaserAlpha>()) alpha->SetPower(damage);
    go->SetActive(true);
    LaserData data;
    data.root = go;
    data.renderer = go->GetComponentInChildren<Engine::MeshRenderer>(true);
    ShootLaser(data, power);
    // The hit lands here, in the frame of the shot; what UpdateLaser does afterwards is only the
    // visible fade. Each beam is cast along its own transform, so its aim comes from its
    // template's pose under the parent.
    DamageAlong(go->transform(), damage);
    _listLaser.push_back(data);
  }
}

void PropertiesLaserShoot::ShootLaser(LaserData& data, float) {
  data.color = Engine::Color(1, 1, 1, 1);
  if (Engine::MeshRenderer* r = data.renderer.Get()) r->SetColor(data.color);
}

void PropertiesLaserShoot::DamageAlong(Engine::Transform* beam, float damage) {
  // An empty layer mask can match nothing, so the cast is skipped.
  if (_blockLayer.value == 0 || !beam) return;
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(beam->position(), beam->forward(), hit, _range, _blockLayer,
                                Engine::QueryTriggers::Ignore))
    return;
  // Damages the one collider the cast reports, and only if its own object is damageable. `true`
  // asks for the bigger hit effect.
  if (IDamageable* block = hit.collider ? hit.collider->gameObject()->GetComponent<IDamageable>() : nullptr)
    block->ApplyDamage(damage, true, hit.point);
}

void PropertiesLaserShoot::UpdateLaser() {
  // Alpha falls by 3 per second, so a beam lasts a third of a second: 20 steps of 0.05 at 60
  // frames per second.
  const float step = 3 * Engine::Time::deltaTime();
  for (size_t i = 0; i < _listLaser.size(); ++i) {
    LaserData& data = _listLaser[i];
    data.color.a -= step;
    if (Engine::MeshRenderer* r = data.renderer.Get()) r->SetColor(data.color);
    if (data.color.a <= 0) {
      if (Engine::GameObject* go = data.root.Get()) Engine::Destroy(go);
      // `data` refers into the vector and dangles after this erase, so nothing may use it past
      // here. Beams fired together therefore vanish one frame apart, as the later ones miss this
      // frame's step.
      _listLaser.erase(_listLaser.begin() + static_cast<std::ptrdiff_t>(i));
      // One laser leaves per frame; the rest fade on the next.
      break;
    }
  }
}

void PropertiesLaserShoot::OnDestroy() {
  // Beams may hang under _parentLaserAlpha, outside this object, and would then not go away with
  // it. The ones already destroyed read as null and are skipped.
  for (LaserData& data : _listLaser)
    if (Engine::GameObject* go = data.root.Get()) Engine::Destroy(go);
  _listLaser.clear();
}

// ---- Enemy shot --------------------------------------------------------------

void PropertiesEnemyShoot::Reflect(Engine::ClassBuilder<PropertiesEnemyShoot>& b) {
  b.Base<Properties>()
      .Field("_shootingEnemy", &PropertiesEnemyShoot::_shootingEnemy)
      .Field("_bulletTemplate", &PropertiesEnemyShoot::_bulletTemplate)
      .Field("_powerInLevel", &PropertiesEnemyShoot::_powerInLevel)
      .Field("_bulletSpawnPoint", &PropertiesEnemyShoot::_bulletSpawnPoint)
      .Field("_tell", &PropertiesEnemyShoot::_tell)
      .Field("_tellTime", &PropertiesEnemyShoot::_tellTime)
      .Field("_tellScale", &PropertiesEnemyShoot::_tellScale)
      .Field("_wakeDistance", &PropertiesEnemyShoot::_wakeDistance);
}

bool PropertiesEnemyShoot::ValidateData(std::string& field, std::string& problem) const {
  // One entry is enough, since GameStarted sets this gun to level 0.
  if (!NeedsBulletTemplate(_bulletTemplate, field, problem) || !NeedsLevels(_powerInLevel, 1, field, problem))
    return false;
  return true;
}

void PropertiesEnemyShoot::Awake() {
  Properties::Awake();
  // Seeding from the object's address gives enemies that start together different delays, so they
  // do not fire in unison.
  _rnd.Seed(Engine::Random::MakeSeedQuiet(reinterpret_cast<uintptr_t>(this)));
  // Read before UpdateTell first scales the warning, which multiplies this value instead of the
  // current scale.
  if (Engine::Transform* tell = _tell.Get()) _tellStartScale = tell->localScale();
}

// Every enable restarts the schedule, so a reused enemy does not fire on an old clock. _awake is
// set first so that Update does not take the first frame for an arrival and start over again.
void PropertiesEnemyShoot::OnEnable() {
  _awake = VehicleInReach();
  GameStarted();
}

void PropertiesEnemyShoot::OnDisable() {
  // The warning would otherwise still be showing when the enemy is used again.
  if (Engine::Transform* tell = _tell.Get()) tell->gameObject()->SetActive(false);
}

// Measures along z only. With a wake distance of 20 and the vehicle at z 100, a gun at 115 is
// awake, one at 121 is still too far, and one at 98.5 has been passed by more than 1 unit and
// falls silent. A distance of 0 or less keeps the gun awake.
bool PropertiesEnemyShoot::VehicleInReach() const {
  if (_wakeDistance <= 0) return true;
  const BaseCore::IVehicle* p = player();
  const Engine::Transform* body = p ? p->BodyTransform() : nullptr;
  // No vehicle in the scene (a showcase): nothing to wait for.
  if (!body) return true;
  const float ahead = transform()->position().z - body->position().z;
  return ahead <= _wakeDistance && ahead > -1.0f;
}

void PropertiesEnemyShoot::GameStarted() {
  _level = 0;
  const float rate = _shootingEnemy.Get() ? _shootingEnemy->GetFireRate() : 1.0f;
  // An enemy without a usable rate gets one shot per second, so the interval is always positive.
  _shootInterval = rate > 0 ? 1.0f / rate : 1.0f;
  // The wait before the first shot: 4 to 6 intervals, then one of charge.
  _clock.lastTimeShoot = Engine::Time::time() + _shootInterval * (_rnd.Value() + 2) * 2;
  // After the clock is set: UpdateTell reads the next shot time and hides a warning left over from
  // before.
  ResetGun();
  UpdateTell();
}

void PropertiesEnemyShoot::Update() {
  const bool inReach = VehicleInReach();
  // Acts only on the change, so the first delay is set once per approach and not every frame.
  if (inReach != _awake) {
    _awake = inReach;
    // Coming into reach is this enemy's enable: its first delay starts now.
    if (_awake) GameStarted();
  }
  if (!_awake) {
    // The early return skips UpdateTell, so the warning has to be hidden here.
    if (Engine::Transform* tell = _tell.Get(); tell && tell->gameObject()->activeSelf())
      tell->gameObject()->SetActive(false);
    return;
  }
  const float power = TickClock(_clock, MinInterval, _shootInterval);
  // Tick has just set the last shot to now; the line below Shot moves it into the future. Until
  // that moment the elapsed time is negative and the clock stays quiet. At an interval of 0.5 s
  // the next shot comes 1 to 1.5 s later, with a power near 1.
  if (power > 0) {
    Shot(power);
    // The next shot 2 to 3 intervals from now (one of them is the charge).
    _clock.lastTimeShoot = Engine::Time::time() + _shootInterval * (1 + _rnd.Value());
  }
  UpdateTell();
}

void PropertiesEnemyShoot::UpdateTell() {
  Engine::Transform* tell = _tell.Get();
  if (!tell) return;
  const float left = NextShotTime() - Engine::Time::time();
  // A _tellTime of 0 turns the warning off, and this test also protects the division below.
  const bool show = _tellTime > 0 && left < _tellTime;
  if (tell->gameObject()->activeSelf() != show) tell->gameObject()->SetActive(show);
  if (!show) return;
  // Swells from nothing to full size over the warning time.
  const float t = Engine::Clamp01(1.0f - left / _tellTime);
  // The factor runs from 0.2 when the warning appears to _tellScale at the shot. With _tellScale
  // 1.2, a warning of 0.5 s and 0.25 s left, t is 0.5 and the factor 0.7.
  tell->SetLocalScale(_tellStartScale * (0.2f + t * (_tellScale - 0.2f)));
}

void PropertiesEnemyShoot::Shot(float power) {
  const float damage =
      (_shootingEnemy.Get() ? _shootingEnemy->GetDamage() : 1.0f) * PowerAt(_powerInLevel, _level) * power;
  Engine::Transform* spawn = _bulletSpawnPoint.Get();
  const Vec3 position = spawn ? spawn->position() : transform()->position();
  // The max keeps the remainder from going negative, which would fall through to the triple shot.
  switch (std::max(_level, 0) % 3) {
    case 0: ShootSingle(position, damage); break;
    case 1: ShootDouble(position, damage); break;
    default: ShootThreeInRow(position, damage); break;
  }
  PlayShootAnimation(0.05f, -Settings().directionForward);
  if (_shootFX.Get()) {
    if (Engine::ParticleBurst* fx = _shootFX.Get(); fx && BaseCore::DebugSwitches::Current().ShowShootVFX())
      fx->Emit(20);
  }
}

// Counts every bullet, so a triple shot adds three to the statistics. Speed comes from the enemy
// alone, not from BaseBulletSpeed, and the minus sends the bullet against the player's firing
// direction.
void PropertiesEnemyShoot::ShootSingle(const Vec3& position, float power) {
  const float speed = _shootingEnemy.Get() ? _shootingEnemy->GetBulletSpeed() : 1.0f;
  ++EnemyShotStats::fired;
  Launch(_bulletTemplate, position, -Settings().directionForward * speed, power);
}
void PropertiesEnemyShoot::ShootDouble(const Vec3& position, float power) {
  ShootSingle(position + Vec3(0.15f, 0, 0), power);
  ShootSingle(position - Vec3(0.15f, 0, 0), power);
}
void PropertiesEnemyShoot::ShootThreeInRow(const Vec3& position, float power) {
  ShootSingle(position + Vec3(0.2f, 0, 0), power);
  ShootSingle(position - Vec3(0.2f, 0, 0), power);
  ShootSingle(position, power);
}

}  // namespace Game
