#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/BulletGlue.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

CD_REGISTER_COMPONENT(BoxCollider);
CD_REGISTER_COMPONENT(SphereCollider);

namespace {
// Bullet cannot scale by zero; a collapsed object keeps a sliver of a shape.
Vec3 SafeScale(const Vec3& s) {
  auto f = [](float v) { return std::max(std::fabs(v), 1e-4f); };
  return Vec3(f(s.x), f(s.y), f(s.z));
}
}  // namespace

Collider::~Collider() {
  // Before the deletes: Bullet may still hold pointers to both objects.
  if (_world) _world->ColliderDestroyed(this);
  delete _object;
  delete _shape;
}

void Collider::OnEnable() {
  _world = PhysicsWorld::Current();
  if (_world) _world->ColliderEnabled(this);
}

void Collider::OnDisable() {
  if (_world) _world->ColliderDisabled(this);
  if (!_parked) _world = nullptr;  // a parked collider is still part of a body in that world
}

void Collider::SetIsTrigger(bool value) {
  if (_isTrigger == value) return;
  _isTrigger = value;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  if (_world && isActiveAndEnabled()) _world->ColliderChanged(this);
}

Bounds Collider::bounds() const {
  Bounds b;
  b.center = transform()->position();
  if (!_shape || !isActiveAndEnabled()) return b;
  btTransform pose = ToBt(transform()->TransformPoint(LocalCenter()), transform()->rotation());
  btVector3 mn, mx;
  _shape->getAabb(pose, mn, mx);
  b.center = FromBt((mn + mx) * 0.5f);
  b.extents = FromBt((mx - mn) * 0.5f);
  return b;
}

// ---- box -------------------------------------------------------------------
void BoxCollider::SetCenter(const Vec3& c) {
  _center = c;
  ShapeChanged();
}

void BoxCollider::SetSize(const Vec3& s) {
  _size = s;
  ShapeChanged();
}

btCollisionShape* BoxCollider::CreateShape() { return new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)); }

void BoxCollider::ApplyScale(const Vec3& scale) {
  auto* box = static_cast<btBoxShape*>(_shape);
  Vec3 full = SafeScale(_size * scale);
  // The unit box has half extents of 0.5, so its scaling is the full size: size 2 at scale 3 gives
  // 6.
  box->setLocalScaling(ToBt(full));
  // Bullet rounds box corners by the margin (0.04 by default), which would
  // turn a small loose cube into a ball: keep it to a fifth of the smallest
  // half extent.
  float half = 0.5f * std::min(full.x, std::min(full.y, full.z));
  // A 0.1 cube has half extent 0.05 and gets margin 0.01; from 0.2 upwards the cap of 0.04
  // applies.
  box->setMargin(std::min(0.04f, 0.2f * half));
}

// ---- sphere ----------------------------------------------------------------
void SphereCollider::SetCenter(const Vec3& c) {
  _center = c;
  ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
  _radius = r;
  ShapeChanged();
}

btCollisionShape* SphereCollider::CreateShape() { return new btSphereShape(0.5f); }

void SphereCollider::ApplyScale(const Vec3& scale) {
  Vec3 s = SafeScale(scale);
  float m = std::max(s.x, std::max(s.y, s.z));
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, -3) becomes 1.5.
  static_cast<btSphereShape*>(_shape)->setUnscaledRadius(std::max(std::fabs(_radius) * m, 1e-4f));
}

}  // namespace Engine
