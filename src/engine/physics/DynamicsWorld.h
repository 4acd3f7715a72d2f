#pragma once
// Private to src/engine/physics (PhysicsWorld.cpp and its tests): the
// physics world's dispatcher and dynamics world, Bullet 3.24's own with some
// of their passes written out.
//
// Why: pooled bodies parked while their objects are idle and debris settled
// on the track are most of the bodies in a scene, and Bullet walks every one
// of them several times in each step (pairs, prediction, islands,
// integration, motion states, gravity, forces, sleep clocks) though nothing
// happens to them. The passes here skip what would do nothing and do the
// rest exactly as Bullet does, in Bullet's order: seeded play (the golden
// replay) depends on the order in which bodies reach the solver, so the
// results are Bullet's own bit for bit, not merely close.
//
// - FilteringDispatcher (btCollisionDispatcher): computes contacts only for
//   pairs with a trigger or an awake dynamic body; walks the pair cache as
//   Bullet does, fetching the memory of the pairs ahead early; and marks each
//   manifold whose pair went through the narrowphase in the step, so the
//   contact collection reads only those (ManifoldMark).
// - DynamicsWorld (btDiscreteDynamicsWorld): takes parked bodies out of
//   Bullet's list of non-static bodies (the per-body passes) and skips them
//   by a mark per place in the object list (the box update, the kinematic
//   poses); writes out the island numbering and the solver's visit of the
//   islands, with a parked body an island of one sleeping body left unread;
//   writes out the prediction and the sleep clock, leaving alone bodies asleep
//   with no speed; reports poses to the motion states as position and
//   quaternion; and adds a continuous-collision sweep for the few bodies that
//   ask for it (the vehicle), run before the integration.
//
// Where a step falls outside what the written-out passes cover (a pair still
// holding a parked body, constraints, predictive contacts) it is Bullet's own.
// `bulletIslandPasses` (PhysicsWorld::UseBulletIslandPasses) makes every step
// Bullet's own; DynamicsWorldTest compares the two bit for bit. docs/physics.md
// tells the whole story.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <BulletCollision/CollisionDispatch/btUnionFind.h>
#include <btBulletDynamicsCommon.h>

namespace Engine {

// What the contact collection remembers of a manifold: the pair it stood
// for and whether it was in contact when Bullet last computed it, and the
// step it was last computed in. A manifold Bullet did not compute in a step
// (a sleeping body on something static) is exactly as it was, so it needs no
// look at all. A manifold of Bullet's pool has the mark of its pool slot,
// found from its address alone; one from beyond the pool (a huge scene)
// names a mark of its own in its m_companionIdA, which Bullet's simulation
// never reads (its constructor sets 0: none yet).
//
// The pair of colliders behind a manifold cannot change while the manifold
// lives: every change of a body's shapes or of a collider's entry into the
// world takes the Bullet object out of the world first, which lets its
// manifolds go. So the key is worked out once, the first time the manifold
// has points, and the step's walk does not reach into the shapes and
// colliders of every touching pair again.
struct ManifoldMark {
  uint64_t key = 0;              // PairKey of its colliders; 0 until first seen with points
  int64_t computed = INT64_MIN;  // the step its pair went through the narrowphase
  bool inContact = false;
};

// Decides which broadphase pairs Bullet computes contacts for. Pairs with a
// trigger always count (a trigger reports whatever enters it, moving or not);
// otherwise at least one side must be a body that moves and is awake, so the
// thousands of resting debris cubes and the static track cost nothing. It
// also marks the manifolds of the pairs it lets through, and forgets a
// manifold's mark when Bullet lets the manifold go.
class FilteringDispatcher final : public btCollisionDispatcher {
 public:
  explicit FilteringDispatcher(btDefaultCollisionConfiguration* config);

  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;
  void releaseManifold(btPersistentManifold* m) override;

  // The mark of a manifold; null for one beyond the pool that has none yet
  // (it was never computed).
  ManifoldMark* MarkOf(const btPersistentManifold* m) {
    const size_t offset = reinterpret_cast<uintptr_t>(m) - _poolBase;  // wraps round below the pool
    if (offset < _poolBytes) return &marks[(offset >> _elementShift) * _elementInverse];
    return m->m_companionIdA > 0 ? &_overflow[static_cast<size_t>(m->m_companionIdA - 1)] : nullptr;
  }

  std::vector<ManifoldMark> marks;
  int64_t step = 0;  // the step being computed

 private:
  void MarkComputed(btPersistentManifold* m);
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& base, const btDispatcherInfo& info);

  uintptr_t _poolBase;
  size_t _poolBytes;
  int _elementShift;
  size_t _elementInverse;
  btManifoldArray _scratch;
  std::vector<ManifoldMark> _overflow;  // by m_companionIdA - 1
  std::vector<int> _freeOverflow;
};

// Bullet's world with parked bodies left out of its walks, its island passes
// written out, and a sweep for bodies with continuous collision (see the top
// of this file; each pass says what it does in DynamicsWorld.cpp).
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config);

  // Takes a body being parked out of the walked list; false when it was not
  // in it (Bullet lists only bodies added as non-static).
  bool Park(btRigidBody* body);
  // Puts it back; `listed` is what Park returned.
  void Unpark(btRigidBody* body, bool listed);
  // A parked body's speed, forces or kind changed: it is damped and its
  // forces cleared in each step until it has no speed left.
  void ParkedChanged(btRigidBody* body);
  // A parked body leaving the world or coming back.
  void Forget(btRigidBody* body);
  bool bulletIslandPasses = false;  // tests compare the two

  void addCollisionObject(btCollisionObject* object, int group, int mask) override;
  void removeRigidBody(btRigidBody* body) override;

  // Continuous collision for the few bodies that ask for it (the vehicle):
  // see StopShortOfSolids.
  void Sweep(btRigidBody* body);
  void StopSweeping(btRigidBody* body);
  void removeCollisionObject(btCollisionObject* object) override;

 protected:
  static bool Still(const btRigidBody* body) {
    return body->getLinearVelocity().isZero() && body->getAngularVelocity().isZero();
  }

  void updateAabbs() override;
  void calculateSimulationIslands() override;
  void solveConstraints(btContactSolverInfo& solverInfo) override;
  void saveKinematicState(btScalar timeStep) override;
  void integrateTransforms(btScalar timeStep) override;
  void StopShortOfSolids(btRigidBody* body, btScalar timeStep);
  btScalar SweepFraction(const btRigidBody* body, const btVector3& motion, btVector3& normal);
  void predictUnconstraintMotion(btScalar timeStep) override;
  void synchronizeMotionStates() override;
  void createPredictiveContacts(btScalar timeStep) override;
  void clearForces() override;
  void updateActivationState(btScalar timeStep) override;

 private:
  static constexpr uint8_t kParked = 1, kParkedDynamic = 2;

  static int IslandOf(const btPersistentManifold* m);
  // A manifold beside its island id, read once for the sort.
  struct Keyed {
    int island;
    btPersistentManifold* manifold;
  };
  struct ByIsland {
    bool operator()(const Keyed& a, const Keyed& b) const { return a.island < b.island; }
  };
  void SortByIsland();
  bool ParkedEntry(const btUnionFind& unions, int entry) const;

  void BuildIslands(btUnionFind& unions);
  void ProcessIslands(const btUnionFind& unions);

  // Islands gathered for the solver until a batch holds enough manifolds.
  struct SolverBatch {
    btConstraintSolver* solver = nullptr;
    btDispatcher* dispatcher = nullptr;
    btContactSolverInfo* solverInfo = nullptr;
    btIDebugDraw* debugDrawer = nullptr;
    btAlignedObjectArray<btCollisionObject*> bodies;
    btAlignedObjectArray<btPersistentManifold*> manifolds;

    void Add(btCollisionObject** islandBodies, int bodyCount, btPersistentManifold** islandManifolds,
             int manifoldCount);
    void Solve();
  };

  int PlaceOf(const btCollisionObject* object);
  void MarkParked(const btCollisionObject* object, uint8_t mark);
  void Removing(const btCollisionObject* object);

  std::vector<btRigidBody*> _parkedMoving;  // parked, with speed or forces left
  std::vector<btRigidBody*> _swept;         // bodies with continuous collision, in the world
  bool _parkedApart = false;                // this step's islands were numbered with parked bodies apart
  btAlignedObjectArray<btPersistentManifold*> _islandManifolds;
  btAlignedObjectArray<Keyed> _keyed;
  btAlignedObjectArray<btCollisionObject*> _islandBodies;
  SolverBatch _batch;
  std::vector<uint8_t> _parkedAt;  // by place in Bullet's object list: kParked, kParkedDynamic
};

}  // namespace Engine
