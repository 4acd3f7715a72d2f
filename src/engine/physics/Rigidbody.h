#pragma once
// A rigid body: makes its object (and the solid colliders on it and on its
// children) move by physics. Dynamic bodies write their pose back to the
// transform after every step; setting the transform from outside teleports
// the body (velocity kept). Kinematic bodies are moved by MovePosition /
// MoveRotation or by their transform, and push dynamic bodies.
//
// Removing the body at run time is destroying or disabling this component:
// its colliders stay, as static colliders that follow the transform. The
// Bullet body is kept while the component lives, so pooled objects reuse it.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflection.h"

class btRigidBody;
class btCompoundShape;

namespace Engine {

class Collider;
class PhysicsWorld;
struct RigidbodyMotion;

enum class ForceMode : int { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };
const EnumInfo& DescribeEnum(ForceMode);

// Bit flags; combine with | (designer data: a name, or the number).
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126
};
const EnumInfo& DescribeEnum(RigidbodyConstraints);
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

// Discrete: collisions are found where the body is after each step (cheap;
// a body faster than its own width per step can pass through a thin wall).
// Continuous: the body is also swept along each step's motion against solid
// static and kinematic colliders, and stops where it meets one.
enum class CollisionDetectionMode : int { Discrete = 0, Continuous = 1 };
const EnumInfo& DescribeEnum(CollisionDetectionMode);

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return _mass; }
  void SetMass(float mass);
  float drag() const { return _drag; }
  void SetDrag(float drag);
  float angularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return _useGravity; }
  void SetUseGravity(bool value);
  bool isKinematic() const { return _isKinematic; }
  void SetIsKinematic(bool value);
  RigidbodyConstraints constraints() const { return _constraints; }
  void SetConstraints(RigidbodyConstraints c);
  CollisionDetectionMode collisionDetectionMode() const { return _collisionDetection; }

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vec3& w);

  // The body's pose (the transform's until the body is in the world).
  Vec3 position() const;
  Quat rotation() const;
  // Teleports body and transform.
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  // Kinematic: the body moves there during the next step, pushing what is in
  // the way. Dynamic: a teleport.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // A push away from `center`, scaled by 1 - distance / radius (distance to
  // the nearest point of the body's bounds), applied at that point; nothing
  // beyond the radius. A radius of 0 pushes at full strength everywhere.
  // upwardsModifier lowers the centre for the direction only, which lifts.
  void AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  // Seconds the body has been slower than its sleep thresholds (0 while it
  // moves faster or is not simulated).
  float restingTime() const;
  // How many times the component has been enabled: a pooled object's lives
  // told apart.
  uint32_t enableCount() const { return _enableCount; }
  // Centre of mass back to the object's origin and inertia from the shape.
  void ResetCenterOfMass() {}
  void ResetInertiaTensor();

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(ClassBuilder<Rigidbody>& b) {
    b.Field("mass", &Rigidbody::_mass)
        .Field("drag", &Rigidbody::_drag)
        .Field("angularDrag", &Rigidbody::_angularDrag)
        .Field("useGravity", &Rigidbody::_useGravity)
        .Field("isKinematic", &Rigidbody::_isKinematic)
        .Field("constraints", &Rigidbody::_constraints)
        .Field("collisionDetectionMode", &Rigidbody::_collisionDetection)
        .Field("sleepThreshold", &Rigidbody::_sleepThreshold)
        .Field("angularSleepThreshold", &Rigidbody::_angularSleepThreshold)
        .Field("sleepDelay", &Rigidbody::_sleepDelay);
  }
  bool ValidateData(std::string& field, std::string& problem) const override;

 private:
  friend class PhysicsWorld;
  friend class Collider;
  friend struct RigidbodyMotion;

  void ApplyProperties();  // mass, damping, gravity, factors onto the Bullet body
  // A dynamic body whose transform was moved (or scaled) since the last step
  // takes that pose now, so forces aimed at it use where it really is.
  void CatchUp() const;
  bool InWorld() const { return _inWorld; }

  float _mass = 1;
  float _drag = 0;
  float _angularDrag = 0.05f;
  bool _useGravity = true;
  bool _isKinematic = false;
  RigidbodyConstraints _constraints = RigidbodyConstraints::None;
  CollisionDetectionMode _collisionDetection = CollisionDetectionMode::Discrete;
  // Sleep: a body slower than both thresholds (m/s, rad/s) for sleepDelay
  // seconds goes to sleep. Negative values keep Bullet's own (0.8 m/s,
  // 1 rad/s, 2 s); debris wants shorter.
  float _sleepThreshold = -1;
  float _angularSleepThreshold = -1;
  float _sleepDelay = -1;
  uint32_t _enableCount = 0;

  PhysicsWorld* _world = nullptr;
  btRigidBody* _body = nullptr;          // owned
  RigidbodyMotion* _motion = nullptr;    // owned
  btCompoundShape* _compound = nullptr;  // owned; used unless one centred collider is the whole shape
  std::vector<Collider*> _colliders;     // solid colliders in the shape
  bool _inWorld = false;
  // Its object is switched off (idle in a pool): the Bullet body stays in
  // Bullet's world but is parked there (not simulated, filtered out of every
  // pair and query, its box far away), so switching the object back on
  // costs no new broadphase proxy. _inWorld is false meanwhile.
  bool _parked = false;
  int _parkedIndex = -1;         // in the world's list of parked bodies
  bool _walkedByBullet = false;  // while parked: was in Bullet's list of moving bodies
  bool _usesCompound = false;
  int _index = -1;       // in the world's body list
  int _movedIndex = -1;  // in the world's list of bodies moved by the last step
  bool _hasMovePosition = false;
  bool _hasMoveRotation = false;
  Vec3 _movePosition{0.0f};
  Quat _moveRotation{1.0f, 0.0f, 0.0f, 0.0f};
  uint64_t _syncedStamp = 0;
  int _syncedLayer = 0;
  Vec3 _syncedScale{1.0f};
};

}  // namespace Engine
