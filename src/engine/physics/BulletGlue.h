#pragma once
// Private to src/engine/physics: conversions between our maths and Bullet's,
// and the motion state through which Bullet reports moved bodies.
#include <btBulletDynamicsCommon.h>

#include "engine/Math.h"

namespace Engine {

class Rigidbody;

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// Bullet reads a kinematic body's target pose from here before each step and
// reports every dynamic body it moved (only awake ones) after the step: the
// position in the pose and the rotation as a quaternion (the engine's world
// reports them without making a matrix of the rotation first: see
// DynamicsWorld::synchronizeMotionStates).
struct RigidbodyMotion final : public btMotionState {
  explicit RigidbodyMotion(Rigidbody* o) : owner(o) { pose.setIdentity(); }
  void getWorldTransform(btTransform& t) const override { t = pose; }
  void setWorldTransform(const btTransform& t) override;
  void Moved(const btVector3& origin, const btQuaternion& q);
  Rigidbody* owner;
  btTransform pose;
  btQuaternion rotation = btQuaternion::getIdentity();  // of a moved dynamic body
};

// Per-step velocity factor 1 / (1 + dt * drag), as Bullet's damping for a
// step of dt (Bullet scales velocity by (1 - damping)^dt).
float DragToDamping(float drag, float dt);

}  // namespace Engine
