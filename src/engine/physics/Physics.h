#pragma once
// Rigid-body physics for game code: queries against the physics world and
// the records handed to contact handlers. The world itself is the
// PhysicsWorld module (PhysicsWorld.h); components live in Collider.h and
// Rigidbody.h. Bullet stays behind these headers.
//
// Queries see colliders as of the last physics step (or the last
// SyncTransforms call); a collider enabled since then is already in place.
#include <cstdint>
#include <span>

#include "engine/LayerMask.h"
#include "engine/Math.h"

namespace Engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// An axis-aligned box in world space.
struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};  // half the size
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool Contains(const Vec3& p) const {
    Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
};

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const;
  Transform* transform() const;
  GameObject* gameObject() const;
};

struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // points from the other collider towards this one
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives: the other side of the contact. Pointers
// are valid for the length of the call.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // its body, or null for a static collider
  GameObject* gameObject = nullptr;
  Vec3 relativeVelocity{0.0f};  // other minus this, at the first contact point
  Vec3 impulse{0.0f};           // total impulse the solver applied this step
  ContactPoint contacts[4];
  int contactCount = 0;
  Transform* transform() const;
  const ContactPoint& GetContact(int i) const { return contacts[i]; }
};

enum class QueryTriggers : int { Collide = 0, Ignore = 1 };

class Physics {
 public:
  static Vec3 gravity();
  static void SetGravity(const Vec3& g);

  // Closest hit along the ray within maxDistance (direction need not be
  // normalised). Triggers are hit unless told otherwise.
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = 1e30f,
                      LayerMask mask = LayerMask::Everything(), QueryTriggers triggers = QueryTriggers::Collide);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = 1e30f,
                      LayerMask mask = LayerMask::Everything(), QueryTriggers triggers = QueryTriggers::Collide);
  // Closest hit on the segment from a to b.
  static bool Linecast(const Vec3& a, const Vec3& b, RaycastHit& hit, LayerMask mask = LayerMask::Everything(),
                       QueryTriggers triggers = QueryTriggers::Collide);
  static bool Linecast(const Vec3& a, const Vec3& b, LayerMask mask = LayerMask::Everything(),
                       QueryTriggers triggers = QueryTriggers::Collide);
  // Colliders touching the sphere, each once, written into `results`; returns
  // how many were written (never more than results.size()).
  static int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                                   LayerMask mask = LayerMask::Everything(),
                                   QueryTriggers triggers = QueryTriggers::Collide);
  static bool CheckSphere(const Vec3& center, float radius, LayerMask mask = LayerMask::Everything(),
                          QueryTriggers triggers = QueryTriggers::Collide);

  // The collision matrix (initially from assets/engine/Layers.json).
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);

  // Pushes transforms changed since the last step into the physics world.
  static void SyncTransforms();
};

}  // namespace Engine
