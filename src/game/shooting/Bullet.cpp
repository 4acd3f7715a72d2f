#include "game/shooting/Bullet.h"

#include <cmath>

#include "common/RixPool.h"
#include "core/Const.h"
#include "core/Controllers.h"
#include "core/IGameRun.h"
#include "core/IVehicle.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderers.h"
#include "game/shooting/Hazard.h"
#include "game/shooting/IDamageable.h"

namespace Game {

CD_REGISTER_COMPONENT(Bullet);
CD_REGISTER_COMPONENT(BulletsController);
CD_REGISTER_COMPONENT(RecochetBound);

using BaseCore::CollisionVector;
using BaseCore::Controllers;

namespace {
constexpr float kRicochetWindow = 0.1f;
// A reflected bullet leaves the wall from just in front of it, so that the
// next frame's sweep starts outside the wall's volume.
constexpr float kWallClearance = 0.01f;

// The block a bullet's sweep hit takes the bullet's power; false when the
// hit collider's object is no block (the bullet flies on).
bool DamageBlock(Engine::Collider* collider, float power, const Engine::Vec3& point) {
  IDamageable* block = collider ? collider->gameObject()->GetComponent<IDamageable>() : nullptr;
  if (!block) return false;
  block->ApplyDamage(power, false, point);
  return true;
}
}  // namespace

void Bullet::Reflect(Engine::ClassBuilder<Bullet>& b) {
  b.Field("Type", &Bullet::Type)
      .Field("_transform", &Bullet::_transform)
      .Field("_rigidbody", &Bullet::_rigidbody, Engine::kMayBeEmpty)
      .Field("_renderer", &Bullet::_renderer)
      .Field("_trail", &Bullet::_trail, Engine::kMayBeEmpty)
      .Field("_obstacle", &Bullet::_obstacle, Engine::kMayBeEmpty)
      .Field("_blockLayer", &Bullet::_blockLayer)
      .Field("_borderLayer", &Bullet::_borderLayer);
}

bool Bullet::CanRicochet() const { return Engine::Time::time() > _lastTimeCollide + kRicochetWindow; }

void Bullet::OnEnable() {
  if (Hazard* obstacle = _obstacle.Get()) obstacle->OnShieldContact.Subscribe(this, &Bullet::RemoveBullet);
}

void Bullet::OnDisable() {
  if (Hazard* obstacle = _obstacle.Get()) obstacle->OnShieldContact.Unsubscribe(this, &Bullet::RemoveBullet);
}

void Bullet::OnDestroy() {
  // Destroyed behind the controller's back: its list must not keep the slot.
  if (_registryIndex >= 0)
    if (BulletsController* controller = _owner.Get()) controller->RemoveBullet(this);
}

void Bullet::StartMove() {
  if (Engine::Rigidbody* body = _rigidbody.Get()) body->SetVelocity(Velocity);
  if (Engine::TrailRenderer* trail = _trail.Get()) trail->Clear();
}

void Bullet::SetColor(const Engine::Color& color) {
  if (Engine::MeshRenderer* r = _renderer.Get()) r->SetColor(color);
}

void Bullet::Update() {
  const float dt = Engine::Time::deltaTime();
  // A stopped clock (pause panel) moves and damages nothing; nor does the
  // game's pause flag (settings menu), under which blocks take no damage:
  // a bullet flying on would vanish on them.
  if (dt <= 0.0f || !_handedOut) return;
  if (const BaseCore::IGameRun* game = Controllers::GameRun(); game && game->IsGamePause()) return;
  Engine::Transform* t = _transform.Get();
  if (!t) t = transform();
  const Engine::Vec3 from = t->position();
  const Engine::Vec3 to = from + Velocity * dt;
  if (Velocity.x != 0.0f || Velocity.y != 0.0f || Velocity.z != 0.0f)
    t->SetPositionAndRotation(to, Engine::LookRotation(Velocity, Engine::Vec3(0, 1, 0)));
  else t->SetPosition(to);
  if (SweepBlocks(from, to)) return;
  SweepBorders(from, to);
}

void Bullet::FixedUpdate() {
  Engine::Rigidbody* body = _rigidbody.Get();
  if (!body || !_handedOut) return;
  const Engine::Vec3 v = body->velocity();
  if (glm::length(v) > 1e-6f) body->transform()->SetRotation(Engine::LookRotation(v, Engine::Vec3(0, 1, 0)));
}

bool Bullet::SweepBlocks(const Engine::Vec3& from, const Engine::Vec3& to) {
  if (_blockLayer.value == 0) return false;
  Engine::RaycastHit hit;
  // Blocks are hit on their solid colliders; their hazard triggers are not
  // what a bullet strikes.
  if (!Engine::Physics::Linecast(from, to, hit, _blockLayer, Engine::QueryTriggers::Ignore)) return false;
  if (!DamageBlock(hit.collider, ShootingPower, hit.point)) return false;
  Die(true);
  return true;
}

void Bullet::SweepBorders(const Engine::Vec3& from, const Engine::Vec3& to) {
  if (_borderLayer.value == 0) return;
  Engine::RaycastHit hit;
  if (!Engine::Physics::Linecast(from, to, hit, _borderLayer)) return;
  Engine::GameObject* go = hit.collider ? hit.collider->gameObject() : nullptr;
  if (!go) return;
  if (RecochetBound* bound = go->GetComponent<RecochetBound>()) {
    if (!CanRicochet()) return;
    if (CountRecochet <= 0) {
      Die(true);
      return;
    }
    Engine::Transform* t = _transform.Get() ? _transform.Get() : transform();
    t->SetPosition(hit.point + hit.normal * kWallClearance);
    Recochet(bound->VectorCollision());
    return;
  }
  if (go->GetComponent<IPlayAreaEnd>()) Die(true);
}

void Bullet::Recochet(CollisionVector vector) {
  Engine::Rigidbody* body = _rigidbody.Get();
  Engine::Vec3 v = body ? body->velocity() : Velocity;
  switch (vector) {
    case CollisionVector::right: v.x = -std::fabs(v.x); break;
    case CollisionVector::left: v.x = std::fabs(v.x); break;
    case CollisionVector::top:
    case CollisionVector::bottom: break;
  }
  if (body) body->SetVelocity(v);
  else Velocity = v;
  CountRecochet -= 1;
  _lastTimeCollide = Engine::Time::time();
}

void Bullet::Die(bool isRemoveList) {
  if (!_handedOut) return;
  _handedOut = false;
  if (isRemoveList)
    if (BulletsController* controller = _owner.Get()) controller->RemoveBullet(this);
  SimplePool::RixPool::ReturnObject(gameObject());
}

// ---- BulletsController -------------------------------------------------------

void BulletsController::Awake() {
  // Room for a busy screen, so that steady fire never grows the list.
  _activeBullets.reserve(2048);
}

void BulletsController::OnDestroy() {
  for (const auto& ref : _activeBullets)
    if (Bullet* b = ref.Get()) b->_registryIndex = -1;
  _activeBullets.clear();
}

Bullet* BulletsController::CreateBullet(const Engine::TemplateRef& bulletTemplate) {
  Engine::GameObject* go = SimplePool::RixPool::GetObject(bulletTemplate);
  if (!go) return nullptr;
  Bullet* bullet = go->GetComponent<Bullet>();
  if (!bullet) {
    // Loading rejects weapons with such a template; a caller of its own
    // gets one message per call and nothing flies.
    Engine::Log::Error("BulletsController: template \"" + bulletTemplate.name() + "\" has no Bullet");
    SimplePool::RixPool::ReturnObject(go);
    return nullptr;
  }
  Engine::Transform* t = go->transform();
  t->SetParent(transform(), true);
  t->SetRotation(Engine::Identity());
  const BaseCore::IVehicle* player = Controllers::Vehicle();
  bullet->CountRecochet = player ? player->RicochetCount() : 0;
  bullet->_handedOut = true;
  bullet->_owner = this;
  go->SetActive(true);
  return bullet;
}

void BulletsController::AddActiveBullets(Bullet* bullet) {
  if (!bullet || !bullet->_handedOut) return;
  const int i = bullet->_registryIndex;
  if (i >= 0 && static_cast<size_t>(i) < _activeBullets.size() && _activeBullets[static_cast<size_t>(i)] == bullet)
    return;
  bullet->_registryIndex = static_cast<int>(_activeBullets.size());
  _activeBullets.emplace_back(bullet);
  if (_activeBullets.size() > _peak) _peak = _activeBullets.size();
}

// Swap-remove: the order of the list means nothing, and a hit must not cost
// a walk of two thousand entries.
void BulletsController::RemoveAt(size_t index) {
  if (Bullet* gone = _activeBullets[index].Get()) gone->_registryIndex = -1;
  const size_t last = _activeBullets.size() - 1;
  if (index != last) {
    _activeBullets[index] = _activeBullets[last];
    if (Bullet* moved = _activeBullets[index].Get()) moved->_registryIndex = static_cast<int>(index);
  }
  _activeBullets.pop_back();
}

void BulletsController::RemoveBullet(Bullet* bullet) {
  if (!bullet) return;
  const int i = bullet->_registryIndex;
  if (i < 0 || static_cast<size_t>(i) >= _activeBullets.size()) return;
  if (_activeBullets[static_cast<size_t>(i)] != bullet) return;
  RemoveAt(static_cast<size_t>(i));
}

void BulletsController::StopAllBullets() {
  // Unregister first: Die(false) must not touch the list being walked.
  for (const auto& ref : _activeBullets)
    if (Bullet* b = ref.Get()) b->_registryIndex = -1;
  for (size_t i = 0; i < _activeBullets.size(); ++i)
    if (Bullet* b = _activeBullets[i].Get()) b->Die(false);
  _activeBullets.clear();
}

void BulletsController::StopAllEnemyBullets() {
  // Die(true) swap-removes the entry in hand, which brings the last one into
  // this slot: look at the same slot again instead of stepping on.
  size_t i = 0;
  while (i < _activeBullets.size()) {
    Bullet* b = _activeBullets[i].Get();
    if (!b) {
      RemoveAt(i);  // destroyed without telling us
      continue;
    }
    if (b->Type == BaseCore::BulletType::Enemy) {
      b->Die(true);
      if (i < _activeBullets.size() && _activeBullets[i] == b) RemoveAt(i);  // handed out by another controller
      continue;
    }
    ++i;
  }
}

// ---- RecochetBound -----------------------------------------------------------

void RecochetBound::OnTriggerEnter(Engine::Collider* other) {
  if (!other || other->gameObject()->tag() != BaseCore::Const::TAG_BULLET) return;
  Bullet* bullet = other->gameObject()->GetComponent<Bullet>();
  if (!bullet || !bullet->IsLive() || !bullet->CanRicochet()) return;
  if (bullet->CountRecochet <= 0) bullet->Die(true);
  else bullet->Recochet(_vectorCollision);
}

}  // namespace Game
