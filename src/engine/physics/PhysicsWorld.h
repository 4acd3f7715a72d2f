#pragma once
// The physics module: one Bullet world per runtime. Each fixed step (after
// FixedUpdate) it pushes changed transforms into Bullet, steps Bullet once by
// the fixed step, writes the poses of moved bodies back to their transforms,
// copies new contacts into a buffer and then delivers OnTriggerEnter /
// OnCollisionEnter, outside Bullet, to components still enabled by then.
//
// Objects switched off with their body (pooled debris going idle) stay in
// Bullet's world, parked: not simulated, in no pair and no query, their
// boxes far away. Switching them on again un-parks them at their transform
// with no new Bullet objects; a body whose make-up changed while idle is
// built afresh instead.
//
// Layers: a body or collider is in the Bullet filter group of its object's
// layer and collides with the layers its row of the collision matrix allows
// ("ignoreCollisions" in assets/engine/Layers.json, Physics::IgnoreLayerCollision).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Module.h"
#include "engine/physics/Physics.h"

class btCollisionObject;
class btRigidBody;

namespace Engine {

class Collider;
class Rigidbody;
class Runtime;
class Transform;
struct BulletWorld;

class PhysicsWorld final : public Module {
 public:
  explicit PhysicsWorld(Runtime& runtime);
  ~PhysicsWorld() override;

  // The world of the innermost runtime, or null.
  static PhysicsWorld* Current();

  void Start() override;
  void FixedStep(float dt) override;
  std::string StatsReport() override;

  // Loads "ignoreCollisions" from a Layers.json document (tests and Start).
  void LoadCollisionMatrix(const std::string& jsonText, const std::string& file);

  Vec3 gravity() const { return _gravity; }
  void SetGravity(const Vec3& g);
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool LayersCollide(int a, int b) const { return (_matrix[a & 31] >> (b & 31)) & 1u; }
  void SyncTransforms();

  bool Raycast(const Vec3& from, const Vec3& to, RaycastHit* hit, LayerMask mask, bool hitTriggers);
  int OverlapSphere(const Vec3& center, float radius, std::span<Collider*> results, LayerMask mask, bool hitTriggers);

  // Counters for --stats and tests.
  int bodyCount() const { return static_cast<int>(_bodies.size()); }
  int staticColliderCount() const { return static_cast<int>(_standalone.size()); }
  int parkedBodyCount() const { return static_cast<int>(_parkedBodies.size()); }
  int activeBodyCount() const;
  int overlappingPairCount() const;  // broadphase pairs, filtered ones excluded
  // A hash of every body in the world: its place, turn and speeds, bit for
  // bit (the recorder's check that a replay plays as the session did). Reads
  // only.
  uint64_t StateFingerprint() const;
  // For tests: Bullet's own island passes instead of the engine's, which
  // leave parked bodies out (the same results, bit for bit).
  void UseBulletIslandPasses(bool value);

  // --- used by Collider and Rigidbody ---
  void ColliderEnabled(Collider* c);
  void ColliderDisabled(Collider* c);
  void ColliderChanged(Collider* c);  // shape or trigger flag
  void ColliderDestroyed(Collider* c);
  void BodyEnabled(Rigidbody* rb);
  void BodyDisabled(Rigidbody* rb);
  void BodyDestroyed(Rigidbody* rb);
  void BodyTypeChanged(Rigidbody* rb);    // kinematic flag
  void BodyMoved(Rigidbody* rb);          // called by Bullet's motion state during the step
  void MoveRequested(Rigidbody* rb);      // a kinematic MovePosition / MoveRotation waits for the step
  void ParkedBodyChanged(Rigidbody* rb);  // its speed, forces or kind were set while parked
  void Teleport(Rigidbody* rb);           // the transform is the truth: copy it into the body
  void SyncBodyNow(Rigidbody* rb) { SyncBody(rb); }
  // The collider behind a Bullet object (and compound child), or null.
  Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;

 private:
  struct ContactRecord;
  void EnsureShape(Collider* c);
  void AddStandalone(Collider* c);
  void RemoveStandalone(Collider* c);
  void AttachToBody(Collider* c, Rigidbody* rb);
  void DetachFromBody(Collider* c);
  void RebuildBody(Rigidbody* rb);
  void AddBodyToWorld(Rigidbody* rb);
  void RemoveBodyFromWorld(Rigidbody* rb);
  void AddToBodyList(Rigidbody* rb);
  void RemoveFromBodyList(Rigidbody* rb);
  // The stamp a body's transform was last synced to, in the body and in its check entry.
  void SetSynced(Rigidbody* rb, uint64_t stamp);
  // Parking: see the top of this file.
  bool GoesIdleWith(const Rigidbody* rb) const;
  void ParkBody(Rigidbody* rb);
  bool UnparkBody(Rigidbody* rb);     // false when the body must be built afresh
  void ReleaseParked(Rigidbody* rb);  // out of Bullet's world, colliders let go
  Rigidbody* FindBodyFor(Collider* c, bool includePending) const;
  void ResolvePending();
  // Takes a collider off the pending list (swap with the last); none if not on it.
  void RemovePending(Collider* c);
  void SyncCollider(Collider* c);
  void SyncBody(Rigidbody* rb);
  void WriteBack();
  void CollectContacts();
  void Deliver();
  void RefreshFilters();
  int FilterMask(int layer) const { return static_cast<int>(_matrix[layer & 31]); }

  Runtime& _runtime;
  PhysicsWorld* _previous = nullptr;
  std::unique_ptr<BulletWorld> _bt;
  Vec3 _gravity{0.0f, -9.81f, 0.0f};
  uint32_t _matrix[32];
  uint32_t _nextProxyId = 1;
  std::vector<Collider*> _standalone;  // colliders alone in the world (static or trigger)
  std::vector<Rigidbody*> _bodies;     // enabled bodies
  // What the check of every enabled body in every step reads, side by side
  // with _bodies (same order), so that it touches one transform per body and
  // not the body, its object and then the transform: copies of the body's
  // synced stamp and of whether a kinematic move waits. A copy may be stale
  // in the direction of "look again", never the other way.
  struct BodyCheck {
    Transform* transform;
    uint64_t syncedStamp;
    bool moveWaiting;
  };
  std::vector<BodyCheck> _bodyChecks;
  std::vector<Rigidbody*> _parkedBodies;
  uint32_t _parkSlot = 0;
  std::vector<Rigidbody*> _moved;   // bodies Bullet moved in the last step
  std::vector<Collider*> _pending;  // waiting for a body enabled in the same activation
  std::vector<Collider*> _scratch, _scratchSolids;
  // Touching pairs (keys made of two proxy ids) of this and the last step:
  // open-addressing sets, 0 marks a free slot.
  std::vector<uint64_t> _pairs, _previousPairs;
  size_t _pairCount = 0, _previousPairCount = 0;
  std::vector<ContactRecord> _contacts;
  int64_t _steps = 0;
  double _stepSeconds = 0;
  bool _delivering = false;
};

}  // namespace Engine
