#include "game/boss/BossAI.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/App.h"
#include "core/Controllers.h"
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
#include "game/play/GameController.h"
#include "game/play/Player.h"
#include "game/shooting/Bullet.h"
#include "game/shooting/WeaponBonusController.h"

namespace Game {

CD_REGISTER_COMPONENT(BossAI);

using BaseCore::Controllers;

void BossAI::Reflect(Engine::ClassBuilder<BossAI>& b) {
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
      .Field("_blocksParent", &BossAI::_blocksParent);
}

bool BossAI::ValidateLinks(std::string& field, std::string& problem) const {
  const Engine::Transform* parent = _blocksParent.Get();
  if (!parent) {
    field = "BossAI._blocksParent";
    problem = "a boss needs the parent object of its blocks";
    return false;
  }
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

float BossAI::GetRandomRange(float min, float max) { return min + (max - min) * _random.Value(); }

void BossAI::Awake() {
  _random.Seed(Engine::Random::MakeSeed());
  // The first shot comes 4 s later than the usual rhythm.
  _shootPeriod = GetRandomRange(_minShootPeriod, _maxShootPeriod) + 4.0f;
  _isAlive = false;
  _blocks.clear();
  if (Engine::Transform* parent = _blocksParent.Get()) {
    for (int i = 0; i < parent->childCount(); ++i)
      if (Block3D* block = parent->GetChild(i)->gameObject()->GetComponent<Block3D>()) _blocks.emplace_back(block);
  }
  _weaponControllers.reserve(_blocks.size());  // filled when the fight starts, without allocating then
  const float side = GetRandomRange(_minSideSpeed, _maxSideSpeed);
  _movingSpeed.x = _random.Value() > 0.5f ? side : -side;
  _movingSpeed.y = 0;
  _movingSpeed.z = -GetRandomRange(_minFrontSpeed, _maxFrontSpeed);
}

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
  if (const Player* player = Controllers::Player.Get()) {
    _playerSpeed = player->PlayerSettings().speed;
    _target = player->transform();
  }
  _isAlive = true;
  _finishing = false;
  _moveTime = 0;
  _shootTime = 0;
  const float hp = StartHP();
  _weaponControllers.clear();
  for (const Engine::Ref<Block3D>& ref : _blocks) {
    Block3D* block = ref.Get();
    if (!block) continue;
    block->Initialize(hp);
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
  if (_moveTime > _movePeriod) {
    DoRaycast();
    CheckBlocks();
    _moveTime = 0;
    if (!_isAlive) return;
  } else {
    _moveTime += dt;
  }
  Move();
  if (_shootTime > _shootPeriod) Shoot();
  else _shootTime += dt;
}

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
  const float reach = _size.x * 0.5f + 1.0f;
  if (Engine::Physics::Linecast(o, o + Engine::Vec3(reach, 0, 0), _wallsLayer))
    _movingSpeed.x = -GetRandomRange(_minSideSpeed, _maxSideSpeed);
  if (Engine::Physics::Linecast(o, o - Engine::Vec3(reach, 0, 0), _wallsLayer))
    _movingSpeed.x = GetRandomRange(_minSideSpeed, _maxSideSpeed);
}

void BossAI::StayNearTarget(const Engine::Vec3& position) {
  const Engine::Vec3 d = ClusterCenter() - position;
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
    if (!_finishing) {
      _finishing = true;
      StartSequence(FinishGame());
    }
    return;
  }
  Engine::Transform* parent = transform()->parent();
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
  _shootTime = 0;
  _shootPeriod = GetRandomRange(_minShootPeriod, _maxShootPeriod);
}

Engine::Vec3 BossAI::RotateAround(const Engine::Vec3& point, const Engine::Vec3& pivot, const Engine::Vec3& angles) {
  return pivot + Engine::Euler(angles) * (point - pivot);
}

Engine::Sequence BossAI::MoveBlock(Engine::Ref<Engine::Transform> blockT) {
  const float half = 0.5f;
  const float corner = 0.5f * std::sqrt(2.0f);
  while (Engine::Transform* t = blockT.Get()) {
    if (!t->gameObject()->activeInHierarchy()) co_return;
    const Engine::Vec3 o = t->position() + Engine::Vec3(0, 0.5f, 0);
    Engine::Vec3 push(0.0f);
    for (int i = 0; i < 8; ++i) {
      const Engine::Vec3 dir =
          RotateAround(Engine::Vec3(0, 0, 1), Engine::Vec3(0.0f), Engine::Vec3(0, static_cast<float>(i) * 45.0f, 0));
      const float len = (i % 2 == 0) ? half : corner;
      Engine::RaycastHit hit;
      if (!Engine::Physics::Linecast(o, o + dir * len, hit, _blocksLayer, Engine::QueryTriggers::Ignore)) continue;
      // The block's own collider does not push it.
      if (hit.collider && hit.collider->transform()->IsChildOf(t)) continue;
      Engine::Vec3 v = hit.point - (t->position() + dir * len);
      v.y = 0;
      const Engine::Vec3 n = hit.normal;
      const float nn = glm::dot(n, n);
      if (nn < std::numeric_limits<float>::min()) continue;
      push += n * (glm::dot(v, n) / nn);
    }
    if (push != Engine::Vec3(0.0f)) t->SetPosition(t->position() + push);
    co_await Engine::NextFrame();
  }
}

Engine::Sequence BossAI::FinishGame() {
  if (BulletsController* bullets = Controllers::Bullets.Get()) bullets->StopAllEnemyBullets();
  _isAlive = false;
  GameController* game = Controllers::Game.Get();
  // The vehicle was lost meanwhile: no win after a loss.
  if (!game || game->GameFinished()) co_return;
  co_await Engine::NextFrame();
  if (GameController* g = Controllers::Game.Get(); g && !g->GameFinished()) g->GameWin();
}

}  // namespace Game
