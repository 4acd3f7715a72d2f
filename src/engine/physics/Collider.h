#pragma once
// Collision shapes on scene objects. A collider follows its object's
// transform (scale included). Under an enabled Rigidbody (on the same object
// or an ancestor) a solid collider becomes part of that body's shape; without
// one it is a static collider that still follows its transform. A trigger
// never pushes anything; it reports OnTriggerEnter once per entry, to both
// sides (and to the other side's body object when the collider is a child).
//
// Enable and disable through the component's SetEnabled; colliders of
// inactive objects are out of the world but keep their Bullet objects, so
// pooled objects are cheap to bring back.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/physics/Physics.h"

class btCollisionShape;
class btCollisionObject;

namespace Engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool value);
  // The enabled body this collider belongs to, or null.
  Rigidbody* attachedRigidbody() const { return _body; }
  // World-space bounds (empty bounds at the object's position when off).
  Bounds bounds() const;

  void OnEnable() override;
  void OnDisable() override;

  // Surface friction (Bullet multiplies the two sides' values): 0 lets a
  // body slide along this surface freely, as the vehicle along the walls.
  float friction() const { return _friction; }

  static void Reflect(ClassBuilder<Collider>& b) {
    b.Field("isTrigger", &Collider::_isTrigger).Field("friction", &Collider::_friction);
  }

 protected:
  // Subclasses build their shape for the given world scale and say whether
  // it is offset from the object's origin.
  virtual btCollisionShape* CreateShape() = 0;
  virtual void ApplyScale(const Vec3& scale) = 0;
  virtual Vec3 LocalCenter() const = 0;
  // Called after a shape property changes.
  void ShapeChanged();

  bool _isTrigger = false;
  float _friction = 0.5f;
  btCollisionShape* _shape = nullptr;  // owned; created on first enable

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;

  PhysicsWorld* _world = nullptr;
  btCollisionObject* _object = nullptr;  // owned; this collider alone in the world
  Rigidbody* _body = nullptr;            // enabled body it belongs to
  int _standaloneIndex = -1;             // in the world's list of lone colliders
  int _bodySlot = -1;                    // index in the body's collider list
  int _pendingIndex = -1;                // waiting for a body that is being enabled
  bool _parked = false;                  // switched off with its parked body, still in its shape
  uint32_t _proxyId = 0;                 // new each time it enters the world: tells entries apart
  uint64_t _syncedStamp = 0;
  int _syncedLayer = 0;
  Vec3 _syncedScale{1.0f};
  bool _syncedTrigger = false;
};

class BoxCollider final : public Collider {
 public:
  const Vec3& center() const { return _center; }
  const Vec3& size() const { return _size; }
  void SetCenter(const Vec3& c);
  void SetSize(const Vec3& s);

  static void Reflect(ClassBuilder<BoxCollider>& b) {
    b.Base<Collider>().Field("center", &BoxCollider::_center).Field("size", &BoxCollider::_size);
  }

 protected:
  btCollisionShape* CreateShape() override;
  void ApplyScale(const Vec3& scale) override;
  Vec3 LocalCenter() const override { return _center; }

 private:
  Vec3 _center{0.0f};
  Vec3 _size{1.0f};
};

class SphereCollider final : public Collider {
 public:
  const Vec3& center() const { return _center; }
  float radius() const { return _radius; }
  void SetCenter(const Vec3& c);
  void SetRadius(float r);

  static void Reflect(ClassBuilder<SphereCollider>& b) {
    b.Base<Collider>().Field("center", &SphereCollider::_center).Field("radius", &SphereCollider::_radius);
  }

 protected:
  btCollisionShape* CreateShape() override;
  void ApplyScale(const Vec3& scale) override;
  Vec3 LocalCenter() const override { return _center; }

 private:
  Vec3 _center{0.0f};
  float _radius = 0.5f;
};

}  // namespace Engine
