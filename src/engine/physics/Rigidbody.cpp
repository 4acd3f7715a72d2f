/*
 * Turns component settings and calls into state on a Bullet body, and reads speeds and poses back
 * from it. Property setters store their value and then run ApplyProperties, which rewrites
 * damping, gravity, mass and flags together. Forces and speeds go straight to the body, while
 * poses go through the transform and the PhysicsWorld, which owns the syncing. Pose readers call
 * CatchUp first, so a transform changed since the last sync is copied into the body before it is
 * read. Speed and force calls do nothing without a body or on a kinematic one, and they tell the
 * world when the body is parked.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/BulletGlue.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

CD_REGISTER_COMPONENT(Rigidbody);

const EnumInfo& DescribeEnum(ForceMode) {
  static const EnumInfo info =
      MakeEnumInfo("ForceMode", {{"Force", 0}, {"Impulse", 1}, {"VelocityChange", 2}, {"Acceleration", 3}});
  return info;
}

const EnumInfo& DescribeEnum(CollisionDetectionMode) {
  static const EnumInfo info = MakeEnumInfo("CollisionDetectionMode", {{"Discrete", 0}, {"Continuous", 1}});
  return info;
}

// The values are bits, so combined entries are sums: FreezePosition is 2 + 4 + 8 = 14,
// FreezeRotation is 16 + 32 + 64 = 112 and FreezeAll is 14 + 112 = 126.
const EnumInfo& DescribeEnum(RigidbodyConstraints) {
  static const EnumInfo info = MakeEnumInfo("RigidbodyConstraints", {{"None", 0},
                                                                     {"FreezePositionX", 2},
                                                                     {"FreezePositionY", 4},
                                                                     {"FreezePositionZ", 8},
                                                                     {"FreezeRotationX", 16},
                                                                     {"FreezeRotationY", 32},
                                                                     {"FreezeRotationZ", 64},
                                                                     {"FreezePosition", 14},
                                                                     {"FreezeRotation", 112},
                                                                     {"FreezeAll", 126}});
  return info;
}

void RigidbodyMotion::setWorldTransform(const btTransform& t) {
  pose = t;
  rotation = t.getRotation();
  owner->_world->BodyMoved(owner);
}

// Only the origin of pose is written here and its basis keeps the older turn, so the current turn
// must be read from rotation.
void RigidbodyMotion::Moved(const btVector3& origin, const btQuaternion& q) {
  pose.setOrigin(origin);
  rotation = q;
  owner->_world->BodyMoved(owner);
}

// Bullet scales speed by (1 - damping)^dt in each step, so the wanted per-step factor 1 / (1 + dt
// * drag) is raised to 1 / dt to cancel that exponent. With drag 1 and dt 0.02 the factor is
// 0.980, its 50th power is about 0.372 and the damping is about 0.628.
float DragToDamping(float drag, float dt) {
  if (drag <= 0 || dt <= 0) return 0;
  float perStep = 1.0f / (1.0f + dt * drag);
  return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

Rigidbody::Rigidbody() { MarkBody(); }

Rigidbody::~Rigidbody() {
  // The world must let go before anything is freed. The body is then deleted ahead of the motion
  // state and compound shape it points to.
  if (_world) _world->BodyDestroyed(this);
  delete _body;
  delete _motion;
  delete _compound;
}

bool Rigidbody::ValidateData(std::string& field, std::string& problem) const {
  // Negative means Bullet's default; anything else must be a real number of its unit.
  if (_sleepDelay > 60) {
    field = "sleepDelay";
    problem = "at most 60 seconds (negative: the default of 2 s)";
    return false;
  }
  return true;
}

void Rigidbody::OnEnable() {
  ++_enableCount;
  // Parked in another runtime's world (a test's nested runtime): let go there.
  if (_parked && _world != PhysicsWorld::Current()) _world->BodyDestroyed(this);
  // The old world has to be released before this overwrites the pointer. Current() may be null,
  // and then the component stays without a world.
  _world = PhysicsWorld::Current();
  if (_world) _world->BodyEnabled(this);
}

void Rigidbody::OnDisable() {
  if (_world) _world->BodyDisabled(this);
  if (!_parked) _world = nullptr;  // a parked body stays in its world until it comes back or dies
}

// Safe to repeat after any property change; without a body the values simply wait in their fields.
void Rigidbody::ApplyProperties() {
  if (!_body) return;
  float dt = Time::fixedDeltaTime();
  _body->setDamping(DragToDamping(_drag, dt), DragToDamping(_angularDrag, dt));
  int flags = _body->getFlags();
  if (_useGravity) {
    _body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
    // Set as an acceleration; setMassProps below works out the gravity force again from the new
    // mass, so the order of the two does not matter.
    _body->setGravity(ToBt(_world ? _world->gravity() : Physics::gravity()));
  } else {
    _body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
    _body->setGravity(btVector3(0, 0, 0));
  }
  auto keep = [&](RigidbodyConstraints f) { return HasFlag(_constraints, f) ? 0.0f : 1.0f; };
  _body->setLinearFactor(btVector3(keep(RigidbodyConstraints::FreezePositionX),
                                   keep(RigidbodyConstraints::FreezePositionY),
                                   keep(RigidbodyConstraints::FreezePositionZ)));
  _body->setAngularFactor(btVector3(keep(RigidbodyConstraints::FreezeRotationX),
                                    keep(RigidbodyConstraints::FreezeRotationY),
                                    keep(RigidbodyConstraints::FreezeRotationZ)));
  int cf = _body->getCollisionFlags();
  if (_isKinematic) {
    _body->setMassProps(0, btVector3(0, 0, 0));
    // cf was read before setMassProps, which marks a body of mass 0 as static. Writing cf back
    // drops a static flag added by that call, leaving the body kinematic.
    _body->setCollisionFlags(cf | btCollisionObject::CF_KINEMATIC_OBJECT);
    _body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    btVector3 inertia(0, 0, 0);
    // Bullet takes mass 0 as immovable, so a dynamic body gets at least a tiny mass.
    float m = std::max(_mass, 1e-6f);
    const btCollisionShape* shape = _body->getCollisionShape();
    bool empty = shape->isCompound() && static_cast<const btCompoundShape*>(shape)->getNumChildShapes() == 0;
    if (!empty) shape->calculateLocalInertia(m, inertia);
    // A zero inertia would mean no rotation at all in Bullet. With mass 2 the nominal value is 0.2
    // on each axis.
    if (inertia.isZero()) inertia = btVector3(m, m, m) * 0.1f;  // no solid shape: a nominal tensor
    _body->setCollisionFlags(cf & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    _body->setMassProps(m, inertia);
    // The gyroscopic term (omega x I omega) of a body whose inertia is the
    // same about every axis (a cube, a sphere) is zero: Bullet's solver
    // would only add its rounding to the spin.
    const int gyro = BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    const bool round = inertia.x() == inertia.y() && inertia.y() == inertia.z();
    _body->setFlags(round ? _body->getFlags() & ~gyro : _body->getFlags() | gyro);
    // Only the state left by the kinematic branch is replaced, so a sleeping body stays asleep
    // when a property changes. It must be forced, because setActivationState refuses to leave
    // DISABLE_DEACTIVATION.
    if (_body->getActivationState() == DISABLE_DEACTIVATION) _body->forceActivationState(ACTIVE_TAG);
  }
  // Comes after both branches, since either may have changed the activation state of a parked
  // body.
  if (_parked) {
    _body->forceActivationState(DISABLE_SIMULATION);  // idle bodies stay out of the simulation
    _world->ParkedBodyChanged(this);                  // it may have become one that is damped
  }
  _body->setSleepingThresholds(_sleepThreshold >= 0 ? _sleepThreshold : 0.8f,
                               _angularSleepThreshold >= 0 ? _angularSleepThreshold : 1.0f);
  _body->updateInertiaTensor();
}

void Rigidbody::SetMass(float mass) {
  _mass = mass;
  ApplyProperties();
}
void Rigidbody::SetDrag(float drag) {
  _drag = drag;
  ApplyProperties();
}
void Rigidbody::SetAngularDrag(float drag) {
  _angularDrag = drag;
  ApplyProperties();
}
void Rigidbody::SetUseGravity(bool value) {
  _useGravity = value;
  ApplyProperties();
  // New gravity alone does not wake a sleeping body, which would otherwise stay hanging where it
  // is.
  WakeUp();
}
void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  _constraints = c;
  ApplyProperties();
}

void Rigidbody::SetIsKinematic(bool value) {
  if (_isKinematic == value) return;
  _isKinematic = value;
  if (_world && _inWorld) _world->BodyTypeChanged(this);
  else ApplyProperties();
}

// Kinematic bodies are left out. The cast lets const getters bring the body up to date with its
// transform.
void Rigidbody::CatchUp() const {
  if (_world && _inWorld && !_isKinematic && transform()->WorldStamp() != _syncedStamp)
    _world->SyncBodyNow(const_cast<Rigidbody*>(this));
}

Vec3 Rigidbody::velocity() const { return _body ? FromBt(_body->getLinearVelocity()) : Vec3(0.0f); }
Vec3 Rigidbody::angularVelocity() const { return _body ? FromBt(_body->getAngularVelocity()) : Vec3(0.0f); }

void Rigidbody::SetVelocity(const Vec3& v) {
  if (!_body || _isKinematic) return;
  // The factor is 0 on frozen axes, so a speed set along them is dropped.
  _body->setLinearVelocity(ToBt(v) * _body->getLinearFactor());
  // Setting zero does not wake a sleeper. On a parked body activate cannot leave
  // DISABLE_SIMULATION, so it stays out of the simulation.
  if (v != Vec3(0.0f)) _body->activate(true);
  if (_parked) _world->ParkedBodyChanged(this);
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
  if (!_body || _isKinematic) return;
  _body->setAngularVelocity(ToBt(w) * _body->getAngularFactor());
  if (w != Vec3(0.0f)) _body->activate(true);
  if (_parked) _world->ParkedBodyChanged(this);
}

Vec3 Rigidbody::position() const {
  CatchUp();
  if (_body && _inWorld) return FromBt(_body->getWorldTransform().getOrigin());
  return transform()->position();
}

Quat Rigidbody::rotation() const {
  CatchUp();
  if (_body && _inWorld) return FromBt(_body->getWorldTransform().getRotation());
  return transform()->rotation();
}

void Rigidbody::SetPosition(const Vec3& p) {
  transform()->SetPosition(p);
  // A direct placement cancels a kinematic move still waiting for the step, which would otherwise
  // override it.
  _hasMovePosition = false;
  if (_world && _inWorld) _world->Teleport(this);
}

void Rigidbody::SetRotation(const Quat& q) {
  transform()->SetRotation(q);
  _hasMoveRotation = false;
  if (_world && _inWorld) _world->Teleport(this);
}

// A dynamic body is placed at once; a kinematic one keeps the target until the world's step, and a
// later call replaces it.
void Rigidbody::MovePosition(const Vec3& p) {
  if (!_isKinematic) return SetPosition(p);
  _movePosition = p;
  _hasMovePosition = true;
  if (_world) _world->MoveRequested(this);
}

void Rigidbody::MoveRotation(const Quat& q) {
  if (!_isKinematic) return SetRotation(q);
  _moveRotation = glm::normalize(q);
  _hasMoveRotation = true;
  if (_world) _world->MoveRequested(this);
}

// Force and Acceleration build up until the step, while Impulse and VelocityChange alter the speed
// immediately. For a value of 10, mass 2 and a step of 0.02 s, the speed gained is 0.1 for Force,
// 0.2 for Acceleration, 5 for Impulse and 10 for VelocityChange.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (!_body || _isKinematic) return;
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: _body->applyCentralForce(f); break;
    case ForceMode::Acceleration: _body->applyCentralForce(f * _body->getMass()); break;
    case ForceMode::Impulse: _body->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange:
      _body->setLinearVelocity(_body->getLinearVelocity() + f * _body->getLinearFactor());
      break;
  }
  _body->activate(true);
  if (_parked) _world->ParkedBodyChanged(this);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  if (!_body || _isKinematic) return;
  // The lever arm is measured from the body's centre of mass, so a pending transform change must
  // reach the body first.
  CatchUp();
  btVector3 f = ToBt(force);
  btVector3 rel = ToBt(worldPoint) - _body->getCenterOfMassPosition();
  float m = _body->getMass();
  switch (mode) {
    case ForceMode::Force: _body->applyForce(f, rel); break;
    case ForceMode::Acceleration: _body->applyForce(f * m, rel); break;
    case ForceMode::Impulse: _body->applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: _body->applyImpulse(f * m, rel); break;
  }
  _body->activate(true);
  if (_parked) _world->ParkedBodyChanged(this);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (!_body || _isKinematic) return;
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: _body->applyTorque(t); break;
    case ForceMode::Impulse: _body->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange:
      _body->setAngularVelocity(_body->getAngularVelocity() + t * _body->getAngularFactor());
      break;
    case ForceMode::Acceleration:
      // A steady angular acceleration for one step, whatever the inertia.
      _body->setAngularVelocity(_body->getAngularVelocity() + t * _body->getAngularFactor() * Time::fixedDeltaTime());
      break;
  }
  _body->activate(true);
  if (_parked) _world->ParkedBodyChanged(this);
}

// Pushes at the point of the body's bounding box nearest to the centre, so an off-centre hit also
// adds spin. Strength falls linearly to zero at the radius: force 100, radius 5 and distance 2
// give 60. A radius of zero or less means no limit and no falloff.
void Rigidbody::AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!_body || _isKinematic) return;
  CatchUp();
  btVector3 mn, mx;
  _body->getAabb(mn, mx);
  Vec3 lo = FromBt(mn), hi = FromBt(mx);
  if (lo.x > hi.x) lo = hi = FromBt(_body->getCenterOfMassPosition());  // no solid shape
  Vec3 nearest = glm::clamp(center, lo, hi);
  float distance = glm::length(nearest - center);
  if (radius > 0 && distance > radius) return;
  float strength = radius > 0 ? force * (1.0f - distance / radius) : force;
  // Lowering the origin tilts the push upwards; the falloff still uses the real centre.
  Vec3 from = center - Vec3(0.0f, upwardsModifier, 0.0f);
  Vec3 dir = nearest - from;
  // A centre inside the box gives a zero direction when upwardsModifier is 0. The push then runs
  // towards the centre of mass, or straight up if that coincides too, since normalizing a zero
  // vector gives NaN.
  if (glm::dot(dir, dir) < 1e-12f) dir = FromBt(_body->getCenterOfMassPosition()) - from;
  if (glm::dot(dir, dir) < 1e-12f) dir = Vec3(0.0f, 1.0f, 0.0f);
  AddForceAtPosition(glm::normalize(dir) * strength, nearest, mode);
}

void Rigidbody::Sleep() {
  // A parked body must keep DISABLE_SIMULATION, which the forced sleeping state would overwrite.
  if (!_body || _isKinematic || _parked) return;
  _body->setLinearVelocity(btVector3(0, 0, 0));
  _body->setAngularVelocity(btVector3(0, 0, 0));
  _body->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (_body && !_isKinematic) _body->activate(true);
}

// Bullet's count of seconds spent below the sleep thresholds; activate sets it back to zero.
float Rigidbody::restingTime() const {
  if (!_body || !_inWorld || _isKinematic) return 0;
  return _body->getDeactivationTime();
}

// A parked body held at DISABLE_SIMULATION does not count as sleeping.
bool Rigidbody::IsSleeping() const {
  return _body && _inWorld && !_isKinematic && _body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::ResetInertiaTensor() { ApplyProperties(); }

}  // namespace Engine
