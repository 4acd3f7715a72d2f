/*
 * Runs a boss fight from lists of blocks and guns gathered under _blocksParent. Awake collects the
 * blocks and draws the first timings, and Init, which needs those blocks, gives them hit points,
 * lists the guns and lets Update run. While the boss lives, Update moves it each frame, steers it
 * and checks its blocks whenever _movePeriod runs out, and calls Shoot or StartAttack once the
 * shot period has passed. Attacks, dropped thorns and the ending run as sequences beside Update. A
 * firing attack shares _isAlive, _target and the gun list with it, so it tests them again after
 * each wait.
 */
#include "game/boss/BossAI.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/RixPool.h"
#include "core/App.h"
#include "core/Controllers.h"
#include "core/IGameRun.h"
#include "core/IVehicle.h"
#include "core/PlayerState.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/Difficulty.h"
#include "game/blocks/DifficultySettingsSO.h"
#include "game/boss/BossGun.h"
#include "game/boss/ThornDrop.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/WeaponBonusController.h"
#include "services/SoundProvider.h"

namespace Game {

CD_REGISTER_COMPONENT(BossAI);

using BaseCore::Controllers;

const Engine::EnumInfo& DescribeEnum(BossAttackKind) {
  // Built once, on the first call, and shared by later ones. The numbers must stay equal to those
  // of the enum in the header.
  static const Engine::EnumInfo info =
      Engine::MakeEnumInfo("BossAttackKind", {{"Aimed", 0}, {"Spread", 1}, {"Thorns", 2}});
  return info;
}

void BossAttack::Reflect(Engine::ClassBuilder<BossAttack>& b) {
  b.Field("_kind", &BossAttack::_kind)
      .Field("_tell", &BossAttack::_tell)
      .Field("_shots", &BossAttack::_shots)
      .Field("_interval", &BossAttack::_interval)
      .Field("_variant", &BossAttack::_variant)
      .Field("_speed", &BossAttack::_speed)
      .Field("_allGuns", &BossAttack::_allGuns);
}

namespace {
void PlaySound(SoundClip clip, float volume) {
  // Without a sound provider the boss simply stays silent.
  if (SoundProvider* sound = Controllers::SoundProvider.Get()) sound->PlaySound2D(clip, volume);
}
}  // namespace

void BossAI::Reflect(Engine::ClassBuilder<BossAI>& b) {
  // Only _thornTemplate is marked kMayBeEmpty here: whether a boss needs it depends on its
  // attacks, so ValidateData decides that.
  b.Field("_minShootPeriod", &BossAI::_minShootPeriod)
      .Field("_maxShootPeriod", &BossAI::_maxShootPeriod)
      .Field("_bulletSpeed", &BossAI::_bulletSpeed)
      .Field("_wallsLayer", &BossAI::_wallsLayer)
      .Field("_blocksLayer", &BossAI::_blocksLayer)
      .Field("_minDistance", &BossAI::_minDistance)
      .Field("_maxDistance", &BossAI::_maxDistance)
      .Field("_minFrontSpeed", &BossAI::_minFrontSpeed)
      .Field("_maxFrontSpeed", &BossAI::_maxFrontSpeed)
      .Field("_minSideSpeed", &BossAI::_minSideSpeed)
      .Field("_maxSideSpeed", &BossAI::_maxSideSpeed)
      .Field("_center", &BossAI::_center)
      .Field("_blocksParent", &BossAI::_blocksParent)
      .Field("_displayName", &BossAI::_displayName)
      .Field("_firstShotDelay", &BossAI::_firstShotDelay)
      .Field("_hitPointsScale", &BossAI::_hitPointsScale)
      .Field("_attacks", &BossAI::_attacks)
      .Field("_thornTemplate", &BossAI::_thornTemplate, Engine::kMayBeEmpty)
      .Field("_lanes", &BossAI::_lanes)
      .Field("_laneWidth", &BossAI::_laneWidth)
      .Field("_thornAhead", &BossAI::_thornAhead)
      .Field("_thornHeight", &BossAI::_thornHeight)
      .Field("_thornHitPoints", &BossAI::_thornHitPoints);
}

// Stops at the first problem; both strings are left untouched when the result is true.
bool BossAI::ValidateLinks(std::string& field, std::string& problem) const {
  const Engine::Transform* parent = _blocksParent.Get();
  if (!parent) {
    field = "BossAI._blocksParent";
    problem = "a boss needs the parent object of its blocks";
    return false;
  }
  // Awake passes over a child without a Block3D, so such a child would not count for the boss's
  // defeat. It is reported here by name.
  for (int i = 0; i < parent->childCount(); ++i) {
    const Engine::GameObject* child = parent->GetChild(i)->gameObject();
    if (!child->GetComponent<Block3D>()) {
      field = "BossAI._blocksParent";
      problem = "child \"" + child->name() + "\" of \"" + parent->gameObject()->name() +
                "\" has no Block3D (every direct child is one of the boss's blocks)";
      return false;
    }
  }
  return true;
}

bool BossAI::ValidateData(std::string& field, std::string& problem) const {
  // Written as !(x > 0) rather than x <= 0 so that a NaN is refused too: every ordered comparison
  // with NaN is false.
  if (!(_hitPointsScale > 0) || !(_thornHitPoints > 0)) {
    field = _hitPointsScale > 0 ? "_thornHitPoints" : "_hitPointsScale";
    problem = "must be above 0 (blocks without hit points cannot be shot down)";
    return false;
  }
  if (_lanes < 1 || !(_laneWidth > 0)) {
    field = _lanes < 1 ? "_lanes" : "_laneWidth";
    problem = "thorns are thrown into one lane or more, a positive width apart";
    return false;
  }
  for (size_t i = 0; i < _attacks.size(); ++i) {
    const BossAttack& a = _attacks[i];
    const std::string at = "_attacks[" + std::to_string(i) + "]";
    if (!(a._tell >= 0) || !(a._interval >= 0)) {
      field = at + (a._tell >= 0 ? "._interval" : "._tell");
      problem = "seconds cannot be negative";
      return false;
    }
    if (a._shots < 1 || a._variant < 0) {
      field = at + (a._shots < 1 ? "._shots" : "._variant");
      problem = a._shots < 1 ? "an attack fires (or throws) at least once" : "shot patterns are numbered from 0";
      return false;
    }
    // Asked per attack, so a boss that throws no thorns passes with an empty template.
    if (a._kind == BossAttackKind::Thorns && (!_thornTemplate || !_thornTemplate.get()->RootHasComponent("Block3D"))) {
      field = "_thornTemplate";
      problem = !_thornTemplate ? at + " throws thorns: the boss needs the template of its thorn"
                                : "template \"" + _thornTemplate.name() + "\" has no Block3D on its root";
      return false;
    }
  }
  return true;
}

// Equal limits give that value whatever the draw; limits of 1.5 and 2.5 with a draw of 0.5 give 2.
float BossAI::GetRandomRange(float min, float max) { return min + (max - min) * _random.Value(); }

void BossAI::Awake() {
  // Seeding comes first because the draws below use this generator.
  _random.Seed(Engine::Random::MakeSeed());
  // The first shot comes later than the usual rhythm (4 s unless the
  // boss says otherwise).
  _shootPeriod = GetRandomRange(_minShootPeriod, _maxShootPeriod) + _firstShotDelay;
  // Keeps Update idle until Init. Init resets _shootTime but not _shootPeriod, so the long first
  // period drawn above still holds when the fight starts: a draw of 2 s plus the default delay of
  // 4 s makes 6 s.
  _isAlive = false;
  _blocks.clear();
  if (Engine::Transform* parent = _blocksParent.Get()) {
    for (int i = 0; i < parent->childCount(); ++i)
      if (Block3D* block = parent->GetChild(i)->gameObject()->GetComponent<Block3D>()) _blocks.emplace_back(block);
  }
  _weaponControllers.reserve(_blocks.size());  // filled when the fight starts, without allocating then
  _firing.reserve(_blocks.size());
  _firingGuns.reserve(_blocks.size());
  _laneOrder.reserve(static_cast<size_t>(std::max(_lanes, 0)));
  const float side = GetRandomRange(_minSideSpeed, _maxSideSpeed);
  // A coin toss picks the side the boss sets out to; after that CheckWalls turns it round at the
  // walls.
  _movingSpeed.x = _random.Value() > 0.5f ? side : -side;
  _movingSpeed.y = 0;
  _movingSpeed.z = -GetRandomRange(_minFrontSpeed, _maxFrontSpeed);
}

// Static and free of any boss's own scale, so Init and the thrown thorns start from the same
// figure. With no difficulty controller it is 1 x 10 x 0.75 = 7.5.
float BossAI::StartHP() {
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  const int level = state ? state->PlayerLevel() : 0;
  const int stage = state ? state->PlayerStage() : 0;
  const Difficulty* difficulty = Controllers::Difficulty.Get();
  // The difficulty at the very end of the track.
  const float mult = difficulty ? difficulty->GetTotalMult(level, stage, 1.0f) : 1.0f;
  const float baseHP = difficulty && difficulty->Settings() ? difficulty->Settings()->BlockBaseHP() : 10.0f;
  return mult * baseHP * 0.75f;
}

void BossAI::Init() {
  // Must come before DoRaycast below, which steers by both values. With no target set, that call
  // only looks for walls.
  if (const BaseCore::IVehicle* player = Controllers::Vehicle()) {
    _playerSpeed = player->PlayerSettings().speed;
    _target = player->VehicleTransform();
  }
  _isAlive = true;
  _finishing = false;
  _moveTime = 0;
  _shootTime = 0;
  // Never below one point (before the class and the random share): a
  // tough-looking boss of low scale on a weak level still has blocks to shoot.
  const float hp = std::max(StartHP() * _hitPointsScale, 1.0f);
  _weaponControllers.clear();
  _attackIndex = 0;
  // Summed from FullHP after Initialize, so the total holds what each block really received and
  // not just hp times the number of blocks.
  _startHitPoints = 0;
  for (const Engine::Ref<Block3D>& ref : _blocks) {
    Block3D* block = ref.Get();
    if (!block) continue;
    block->Initialize(hp);
    _startHitPoints += block->FullHP();
    // At most one weapon is added per block, which is why the room reserved in Awake is enough.
    if (block->BlockType() == BaseCore::BlockType::Gun) {
      if (WeaponBonusController* weapon = block->GetWeaponBonusController()) {
        weapon->SetStartLevel();
        _weaponControllers.emplace_back(weapon);
      }
    }
  }
  _movingSpeed.z = -GetRandomRange(_minFrontSpeed, _maxFrontSpeed);
  DoRaycast();
}

void BossAI::Update() {
  if (!_isAlive) return;
  const float dt = Engine::Time::deltaTime();
  // The steering frame does not add its own dt. At a steady 0.03 s a frame, four frames bring the
  // timer to 0.12, above the period of 0.1, and the fifth frame steers.
  if (_moveTime > _movePeriod) {
    DoRaycast();
    CheckBlocks();
    _moveTime = 0;
    // CheckBlocks may have started the ending; once that has cleared _isAlive, the boss neither
    // moves nor fires in this frame.
    if (!_isAlive) return;
  } else {
    _moveTime += dt;
  }
  Move();
  if (_shootTime > _shootPeriod) {
    // Shoot resets the timer itself, and only when a gun is left to fire. The attack branch resets
    // it here in any case, so a cycle goes on to its next attack even if this one found no gun.
    if (_attacks.empty()) {
      Shoot();
    } else {
      const float busy = StartAttack();
      _shootTime = 0;
      // The attack's own length is added so that the usual pause follows its last shot. An attack
      // of 1.2 s and a draw of 2 s put the next one 3.2 s away.
      _shootPeriod = GetRandomRange(_minShootPeriod, _maxShootPeriod) + busy;
    }
  } else {
    _shootTime += dt;
  }
}

float BossAI::HitPointsLeft() const {
  float left = 0;
  // Each block is held at zero or more before adding, so one hit far below zero does not eat into
  // the points of the others.
  for (const Engine::Ref<Block3D>& ref : _blocks)
    if (const Block3D* block = ref.Get(); block && block->gameObject()->activeInHierarchy())
      left += std::max(block->CurrentHP(), 0.0f);
  return left;
}

float BossAI::HitPointsFraction() const {
  // Zero before Init, when there is no total to divide by. A thorn that drops off leaves the sum
  // but not the total: with 30 of 40 points left, losing a thorn that still has 4 gives 26 / 40 =
  // 0.65.
  return _startHitPoints > 0 ? std::clamp(HitPointsLeft() / _startHitPoints, 0.0f, 1.0f) : 0.0f;
}

float BossAI::TargetX() const { return _target.Get() ? _target->position().x : 0.0f; }

void BossAI::ChooseGuns(bool all, std::vector<WeaponBonusController*>& out) {
  out.clear();
  // Removing dead guns first lets the loop below use each handle without a test. They leave the
  // member list for good, not just for this attack.
  std::erase_if(_weaponControllers, [](const Engine::Ref<WeaponBonusController>& ref) {
    const WeaponBonusController* weapon = ref.Get();
    return !weapon || !weapon->gameObject()->activeInHierarchy() || !weapon->IsAlive;
  });
  const float targetX = TargetX();
  WeaponBonusController* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const Engine::Ref<WeaponBonusController>& ref : _weaponControllers) {
    if (all) {
      out.push_back(ref.Get());
      continue;
    }
    const float dx = std::fabs(ref->transform()->position().x - targetX);
    if (dx < best) {  // strictly nearer: on a tie the earlier gun fires
      best = dx;
      nearest = ref.Get();
    }
  }
  // In the all-guns case nearest is still null, so nothing is added twice; with no guns, out stays
  // empty and the caller gives up.
  if (nearest) out.push_back(nearest);
}

float BossAI::StartAttack() {
  // Needs a filled _attacks, since the size is a divisor; Update tests that first. The index moves
  // on before the sequence starts, so three attacks run 0, 1, 2, 0.
  const BossAttack& attack = _attacks[static_cast<size_t>(_attackIndex) % _attacks.size()];
  _attackIndex = (_attackIndex + 1) % static_cast<int>(_attacks.size());
  StartSequence(AttackSequence(attack));
  // Thorns are all thrown at once, so only their fall counts. A burst of 3 shots with a tell of
  // 0.6 s and gaps of 0.3 s takes 0.6 + 2 x 0.3 = 1.2 s.
  if (attack._kind == BossAttackKind::Thorns) return attack._tell;
  return attack._tell + attack._interval * static_cast<float>(std::max(attack._shots - 1, 0));
}

// The attack is taken by value because the sequence lives on across its waits and reads the fields
// after the caller has returned.
Engine::Sequence BossAI::AttackSequence(BossAttack attack) {
  if (attack._kind == BossAttackKind::Thorns) {
    // Lanes across the track, all but a way through: two neighbouring lanes
    // stay free, the rest are shuffled and the first `_shots` get a thorn.
    const int lanes = std::max(_lanes, 1);
    // The first of the two free lanes. With 5 lanes a draw of 0.6 gives 2, so lanes 2 and 3 stay
    // open and 0, 1 and 4 can be hit. With fewer than 3 lanes no gap is kept.
    const int gap = static_cast<int>(_random.Value() * static_cast<float>(std::max(lanes - 1, 1)));
    _laneOrder.clear();
    for (int i = 0; i < lanes; ++i)
      if (lanes < 3 || (i != gap && i != gap + 1)) _laneOrder.push_back(i);
    // A Fisher-Yates shuffle from the back; the % i keeps the index in range should the draw come
    // out as exactly 1.
    for (size_t i = _laneOrder.size(); i > 1; --i)
      std::swap(_laneOrder[i - 1], _laneOrder[static_cast<size_t>(_random.Value() * static_cast<float>(i)) % i]);
    const Engine::Transform* target = _target.Get();
    if (!target || !_thornTemplate) co_return;
    const float z = target->position().z + _thornAhead;
    const float hp = std::max(StartHP() * _hitPointsScale * _thornHitPoints, 1.0f);
    // More shots than free lanes are cut down: 4 shots with 3 lanes left throw 3 thorns.
    const int count = std::min(attack._shots, static_cast<int>(_laneOrder.size()));
    PlaySound(SoundClip::BossShot, 0.6f);
    if (Engine::Log::Wants(Engine::LogLevel::Debug))
      Engine::Log::Debug("Boss shot at frame " + std::to_string(Engine::Time::frameCount()) + ": " +
                         std::to_string(count) + " thorns");
    for (int k = 0; k < count; ++k) {
      // Lanes are centred on x = 0: with 5 lanes 1.4 apart, lane 0 lies at -2.8, lane 2 at 0 and
      // lane 4 at 2.8.
      const float x = (static_cast<float>(_laneOrder[static_cast<size_t>(k)]) - (lanes - 1) * 0.5f) * _laneWidth;
      // A little apart along the track, so they land one after another.
      const Engine::Vec3 landing(x, 0, z + 0.6f * static_cast<float>(k));
      // Parented beside the boss, not under it, so the thorns do not travel with it. They are not
      // added to _blocks either and so count neither for its defeat nor for the bar.
      Engine::GameObject* thorn =
          SimplePool::RixPool::GetObject(_thornTemplate, landing, Engine::Quat(1, 0, 0, 0), transform()->parent());
      if (!thorn) continue;
      thorn->SetActive(true);
      if (Block3D* block = thorn->GetComponent<Block3D>()) {
        block->SetBlockType(BaseCore::BlockType::Thorn);
        block->Initialize(hp);
      }
      if (ThornDrop* drop = thorn->GetComponentInChildren<ThornDrop>()) drop->Drop(landing, _thornHeight, attack._tell);
    }
    co_return;
  }
  // Aimed shots and spreads: the tell on the chosen guns, then the shots.
  ChooseGuns(attack._allGuns, _firing);
  if (_firing.empty()) co_return;
  // Kept across the waits as handles: a gun may be shot away meanwhile.
  // Attacks never overlap (the next one waits for this one's time), so one
  // list serves them all.
  std::vector<Engine::Ref<WeaponBonusController>>& guns = _firingGuns;
  guns.clear();
  for (WeaponBonusController* w : _firing) {
    guns.emplace_back(w);
    if (BossGun* gun = w->gameObject()->GetComponent<BossGun>()) gun->StartTell(attack._tell);
  }
  PlaySound(SoundClip::BossTell, 0.55f);
  co_await Engine::WaitSeconds(attack._tell);
  // Zero or less means the boss's common bullet speed.
  const float speed = attack._speed > 0 ? attack._speed : _bulletSpeed;
  for (int shot = 0; shot < std::max(attack._shots, 1); ++shot) {
    // Tested on both sides of the wait: here to skip a needless pause, below to catch a boss that
    // went down during it.
    if (!_isAlive) break;
    if (shot > 0) co_await Engine::WaitSeconds(attack._interval);
    if (!_isAlive) break;
    bool fired = false;
    for (const Engine::Ref<WeaponBonusController>& ref : guns) {
      // Looked up again for each shot, so a gun lost in mid-burst drops out while the others go
      // on.
      WeaponBonusController* weapon = ref.Get();
      if (!weapon || !weapon->IsAlive || !weapon->gameObject()->activeInHierarchy()) continue;
      BossGun* gun = weapon->gameObject()->GetComponent<BossGun>();
      // Aiming comes before each shot, so a burst follows the vehicle instead of repeating its
      // first direction.
      if (gun && _target.Get()) gun->AimAt(_target->position());
      weapon->ManualShoot(attack._variant, 1, speed);
      fired = true;
      if (Engine::Log::Wants(Engine::LogLevel::Debug))
        Engine::Log::Debug("Boss shot at frame " + std::to_string(Engine::Time::frameCount()) + " from " +
                           weapon->gameObject()->Path());
    }
    // One sound for the whole volley, however many guns fired.
    if (fired) PlaySound(SoundClip::BossShot, 0.7f);
  }
  // Reached after a broken-off burst as well, so no surviving gun keeps its glow.
  for (const Engine::Ref<WeaponBonusController>& ref : guns)
    if (WeaponBonusController* weapon = ref.Get())
      if (BossGun* gun = weapon->gameObject()->GetComponent<BossGun>()) gun->StopTell();
}

// Falls back to the boss's own transform when _center is empty. The offset is zero until
// SolveBounds has run.
Engine::Vec3 BossAI::ClusterCenter() const {
  const Engine::Transform* center = _center.Get() ? _center.Get() : transform();
  return center->position() + _centerOffset;
}

void BossAI::DoRaycast() {
  CheckWalls();
  if (const Engine::Transform* target = _target.Get()) StayNearTarget(target->position());
}

void BossAI::CheckWalls() {
  const Engine::Vec3 o = ClusterCenter();
  // Half the cluster's width plus a margin of 1: a width of 4 looks 3 units to each side.
  const float reach = _size.x * 0.5f + 1.0f;
  if (Engine::Physics::Linecast(o, o + Engine::Vec3(reach, 0, 0), _wallsLayer))
    _movingSpeed.x = -GetRandomRange(_minSideSpeed, _maxSideSpeed);
  // Runs second, so with walls in reach on both sides the boss goes right. With no hit it keeps
  // its sideways speed.
  if (Engine::Physics::Linecast(o, o - Engine::Vec3(reach, 0, 0), _wallsLayer))
    _movingSpeed.x = GetRandomRange(_minSideSpeed, _maxSideSpeed);
}

void BossAI::StayNearTarget(const Engine::Vec3& position) {
  const Engine::Vec3 d = ClusterCenter() - position;
  // Squared distances are compared, which saves the square root.
  const float d2 = glm::dot(d, d);
  const float v = GetRandomRange(_minFrontSpeed, _maxFrontSpeed);
  if (d2 > _maxDistance * _maxDistance) {
    // Already dropping back: keep at it; otherwise slower than the vehicle.
    _movingSpeed.z = _movingSpeed.z < 0 ? -v : _playerSpeed - v;
  } else if (d2 < _minDistance * _minDistance) {
    _movingSpeed.z = _playerSpeed + v;
  }
}

void BossAI::CheckBlocks() {
  std::erase_if(_blocks, [](const Engine::Ref<Block3D>& ref) {
    const Block3D* block = ref.Get();
    return !block || !block->gameObject()->activeInHierarchy();
  });
  if (_blocks.empty()) {
    // Later checks find the list empty again, so the flag keeps the ending from starting twice.
    if (!_finishing) {
      _finishing = true;
      StartSequence(FinishGame());
    }
    return;
  }
  Engine::Transform* parent = transform()->parent();
  // The pass above removed empty handles, so Get() is used untested here. erase returns the next
  // element, hence no step forward in that branch.
  for (auto it = _blocks.begin(); it != _blocks.end();) {
    Block3D* block = it->Get();
    if (block->BlockType() == BaseCore::BlockType::Thorn && block->CurrentHPMean() < 0.5f) {
      // Left behind on the track: it no longer moves with the boss and no
      // longer counts for its defeat.
      block->transform()->SetParent(parent, true);
      StartSequence(MoveBlock(Engine::Ref<Engine::Transform>(block->transform())));
      it = _blocks.erase(it);
    } else {
      ++it;
    }
  }
  // The box is measured again after losses, so a narrower cluster gets closer to the walls before
  // it turns.
  if (!_blocks.empty()) SolveBounds();
}

void BossAI::SolveBounds() {
  if (_blocks.empty()) return;
  const Engine::Vec3 first = _blocks.front()->transform()->localPosition();
  float minX = first.x, maxX = first.x, minZ = first.z, maxZ = first.z;
  for (const Engine::Ref<Block3D>& ref : _blocks) {
    const Engine::Vec3 p = ref->transform()->localPosition();
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  // Measured between block origins: blocks at x = -2, 0 and 4 give a width of 6 and a centre
  // offset of 1. The height is taken from the first block alone.
  _size = Engine::Vec3(maxX - minX, 0, maxZ - minZ);
  _centerOffset = Engine::Vec3((minX + maxX) * 0.5f, first.y, (minZ + maxZ) * 0.5f);
}

void BossAI::Move() {
  Engine::Transform* t = transform();
  t->SetPosition(t->position() + _movingSpeed * Engine::Time::deltaTime());
}

void BossAI::Shoot() {
  std::erase_if(_weaponControllers, [](const Engine::Ref<WeaponBonusController>& ref) {
    const WeaponBonusController* weapon = ref.Get();
    return !weapon || !weapon->gameObject()->activeInHierarchy();
  });
  // No gun left: the timer stays run out, so the test repeats every frame.
  if (_weaponControllers.empty()) return;
  const float targetX = _target.Get() ? _target->position().x : 0.0f;
  WeaponBonusController* chosen = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const Engine::Ref<WeaponBonusController>& ref : _weaponControllers) {
    const float dx = std::fabs(ref->transform()->position().x - targetX);
    if (dx < best) {  // strictly nearer: on a tie the earlier gun fires
      best = dx;
      chosen = ref.Get();
    }
  }
  if (chosen) {
    chosen->ManualShoot(0, 1, _bulletSpeed);
    // scripts/screens.sh takes its mid-fight pictures just after a shot,
    // found from these lines (--log-level debug).
    if (Engine::Log::Wants(Engine::LogLevel::Debug))
      Engine::Log::Debug("Boss shot at frame " + std::to_string(Engine::Time::frameCount()) + " from " +
                         chosen->gameObject()->Path());
  }
  // Reached only with a gun left, so a boss without guns does not start a new period.
  _shootTime = 0;
  _shootPeriod = GetRandomRange(_minShootPeriod, _maxShootPeriod);
}

Engine::Vec3 BossAI::RotateAround(const Engine::Vec3& point, const Engine::Vec3& pivot, const Engine::Vec3& angles) {
  return pivot + Engine::Euler(angles) * (point - pivot);
}

Engine::Sequence BossAI::MoveBlock(Engine::Ref<Engine::Transform> blockT) {
  const float half = 0.5f;
  const float corner = 0.5f * std::sqrt(2.0f);
  // Runs once a frame until the block is gone or inactive, whether or not the boss still lives.
  while (Engine::Transform* t = blockT.Get()) {
    if (!t->gameObject()->activeInHierarchy()) co_return;
    const Engine::Vec3 o = t->position() + Engine::Vec3(0, 0.5f, 0);
    Engine::Vec3 push(0.0f);
    for (int i = 0; i < 8; ++i) {
      const Engine::Vec3 dir =
          RotateAround(Engine::Vec3(0, 0, 1), Engine::Vec3(0.0f), Engine::Vec3(0, static_cast<float>(i) * 45.0f, 0));
      // Even steps point at the sides of a unit block, 0.5 away, and odd ones at its corners,
      // about 0.707 away.
      const float len = (i % 2 == 0) ? half : corner;
      Engine::RaycastHit hit;
      if (!Engine::Physics::Linecast(o, o + dir * len, hit, _blocksLayer, Engine::QueryTriggers::Ignore)) continue;
      // The block's own collider does not push it.
      if (hit.collider && hit.collider->transform()->IsChildOf(t)) continue;
      // How far the probe's end went past the surface, taken along the normal. A probe towards +x
      // that should reach 0.5 but hits at 0.4 with normal -x gives v = -0.1 and pushes the block
      // 0.1 back.
      Engine::Vec3 v = hit.point - (t->position() + dir * len);
      v.y = 0;
      const Engine::Vec3 n = hit.normal;
      const float nn = glm::dot(n, n);
      // A normal of almost no length would make the division below blow up.
      if (nn < std::numeric_limits<float>::min()) continue;
      push += n * (glm::dot(v, n) / nn);
    }
    // Applied once after all eight probes, so each is measured from the same position.
    if (push != Engine::Vec3(0.0f)) t->SetPosition(t->position() + push);
    co_await Engine::NextFrame();
  }
}

Engine::Sequence BossAI::FinishGame() {
  if (BulletsController* bullets = Controllers::Bullets.Get()) bullets->StopAllEnemyBullets();
  // Cleared before the wait, so Update and a burst still under way stop at their next test.
  _isAlive = false;
  PlaySound(SoundClip::BossDown, 1.0f);
  BaseCore::IGameRun* game = Controllers::GameRun();
  // The vehicle was lost meanwhile: no win after a loss.
  if (!game || game->GameFinished()) co_return;
  co_await Engine::NextFrame();
  // Fetched and tested again, as the run may have ended or gone during the frame waited.
  if (BaseCore::IGameRun* g = Controllers::GameRun(); g && !g->GameFinished()) g->GameWin();
}

}  // namespace Game
