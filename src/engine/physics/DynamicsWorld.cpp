#include "engine/physics/DynamicsWorld.h"

#include <algorithm>
#include <bit>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <LinearMath/btPoolAllocator.h>

#include "engine/physics/BulletGlue.h"

namespace Engine {

// ---- FilteringDispatcher ----------------------------------------------------
FilteringDispatcher::FilteringDispatcher(btDefaultCollisionConfiguration* config) : btCollisionDispatcher(config) {
  btPoolAllocator* pool = config->getPersistentManifoldPool();
  _poolBase = reinterpret_cast<uintptr_t>(pool->getPoolAddress());
  const size_t element = static_cast<size_t>(pool->getElementSize());
  _poolBytes = element * static_cast<size_t>(pool->getMaxCount());
  // Slots lie whole elements apart, so the slot of an address is an exact
  // division: a shift by the element size's power of two and a multiply
  // by the inverse of its odd part (modulo 2^64, by Newton's iteration).
  _elementShift = std::countr_zero(element);
  const size_t odd = element >> _elementShift;
  _elementInverse = odd;
  for (int i = 0; i < 5; ++i) _elementInverse *= 2 - odd * _elementInverse;
  marks.assign(static_cast<size_t>(pool->getMaxCount()), {});
  setNearCallback(&FilteringDispatcher::NearCallback);
}

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  // A parked body (idle in a pool) touches nothing, not even triggers.
  if (a->getActivationState() == DISABLE_SIMULATION || b->getActivationState() == DISABLE_SIMULATION) return false;
  if (!a->hasContactResponse() || !b->hasContactResponse()) return true;
  bool aMoves = !a->isStaticOrKinematicObject(), bMoves = !b->isStaticOrKinematicObject();
  if (!aMoves && !bMoves) return false;
  return a->isActive() || b->isActive();
}

// Bullet's walk of the pair cache, calling the near callback on each pair
// in order, with the memory of the pairs a few places ahead asked for
// early: the walk meets each body's object for the first time in the step
// here, and waiting for it is most of what a pair of a big heap costs.
void FilteringDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                                    btDispatcher* dispatcher) {
  if (info.m_deterministicOverlappingPairs)
    return btCollisionDispatcher::dispatchAllCollisionPairs(cache, info, dispatcher);
  btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
  const int n = pairs.size();
  constexpr int kObjectsAhead = 4, kProxiesAhead = 8;
  for (int i = 0; i < n; ++i) {
    if (i + kProxiesAhead < n) {
      __builtin_prefetch(pairs[i + kProxiesAhead].m_pProxy0);
      __builtin_prefetch(pairs[i + kProxiesAhead].m_pProxy1);
    }
    if (i + kObjectsAhead < n) {
      const btBroadphasePair& ahead = pairs[i + kObjectsAhead];
      for (const btBroadphaseProxy* proxy : {ahead.m_pProxy0, ahead.m_pProxy1}) {
        const char* object = static_cast<const char*>(proxy->m_clientObject);
        __builtin_prefetch(object);
        __builtin_prefetch(object + 64);
        __builtin_prefetch(object + 192);
      }
      __builtin_prefetch(ahead.m_algorithm);
    }
    NearCallback(pairs[i], *this, info);
  }
}

void FilteringDispatcher::releaseManifold(btPersistentManifold* m) {
  if (ManifoldMark* mark = MarkOf(m)) *mark = ManifoldMark{};
  if (m->m_companionIdA > 0) {
    _freeOverflow.push_back(m->m_companionIdA - 1);
    m->m_companionIdA = 0;
  }
  btCollisionDispatcher::releaseManifold(m);
}

void FilteringDispatcher::MarkComputed(btPersistentManifold* m) {
  if (!m) return;
  ManifoldMark* mark = MarkOf(m);
  if (!mark) {
    if (_freeOverflow.empty()) {
      _overflow.emplace_back();
      m->m_companionIdA = static_cast<int>(_overflow.size());
    } else {
      m->m_companionIdA = _freeOverflow.back() + 1;
      _freeOverflow.pop_back();
    }
    mark = &_overflow[static_cast<size_t>(m->m_companionIdA - 1)];
  }
  mark->computed = step;
}

// Bullet's own near callback, plus the mark.
void FilteringDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& base,
                                       const btDispatcherInfo& info) {
  auto& d = static_cast<FilteringDispatcher&>(base);
  auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!d.needsCollision(o0, o1)) return;
  btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
  btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
  if (!pair.m_algorithm) pair.m_algorithm = d.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  if (!pair.m_algorithm) return;
  btManifoldResult result(&w0, &w1);
  pair.m_algorithm->processCollision(&w0, &w1, info, &result);
  // A pair of two simple shapes has one manifold, the one the result was
  // given; a compound's children have one each.
  if (!o0->getCollisionShape()->isCompound() && !o1->getCollisionShape()->isCompound()) {
    d.MarkComputed(result.getPersistentManifold());
    return;
  }
  d._scratch.resize(0);
  pair.m_algorithm->getAllContactManifolds(d._scratch);
  for (int i = 0; i < d._scratch.size(); ++i) d.MarkComputed(d._scratch[i]);
}

// ---- DynamicsWorld ----------------------------------------------------------
// Bullet walks its list of non-static bodies several times in each step
// (motion prediction, integration, motion states, gravity, forces, sleep
// clocks), and each walk treats every body on its own: no body's result
// depends on another's or on the order of the list. Parked pooled bodies and
// settled debris are most of the bodies in the world, so:
// - A parked body leaves the list. What the walks did to it is done here to
//   the few that need it: its speed keeps the damping of the speed it was
//   parked with (a cube taken from the pool comes back exactly as before),
//   and forces put on it while parked are cleared at the end of the step.
//   Nothing else touched it: it is never integrated, activated or
//   synchronised, and its sleep clock, which nothing reads while it is
//   parked, is reset when it comes back. It stays in Bullet's list of all
//   objects (the broadphase and the islands number them, and the order
//   found there decides play), but the walks of that list that do nothing to
//   it skip it by a mark kept per place in the list.
// - The prediction and the sleep clock are written out here, with a body
//   asleep with no speed (Bullet zeroes a sleeping body's speed at the end of
//   every step) left alone: damping no speed changes nothing. The prediction
//   only damps: the predicted pose it also made is read only by Bullet's
//   continuous collision, which the world does not use (see PhysicsWorld's
//   constructor), and is overwritten by the integration before anything
//   else reads it.
DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
  _batch.dispatcher = dispatcher;
}

bool DynamicsWorld::Park(btRigidBody* body) {
  const int at = m_nonStaticRigidBodies.findLinearSearch(body);
  const bool listed = at < m_nonStaticRigidBodies.size();
  if (listed) {
    m_nonStaticRigidBodies.swap(at, m_nonStaticRigidBodies.size() - 1);
    m_nonStaticRigidBodies.pop_back();
  }
  ParkedChanged(body);
  return listed;
}

void DynamicsWorld::Unpark(btRigidBody* body, bool listed) {
  Forget(body);
  if (listed) m_nonStaticRigidBodies.push_back(body);
  MarkParked(body, 0);
}

void DynamicsWorld::ParkedChanged(btRigidBody* body) {
  MarkParked(body, body->isKinematicObject() ? kParked : kParked | kParkedDynamic);
  if (body->getUserIndex2() >= 0) return;
  body->setUserIndex2(static_cast<int>(_parkedMoving.size()));
  _parkedMoving.push_back(body);
}

void DynamicsWorld::Forget(btRigidBody* body) {
  const int at = body->getUserIndex2();
  if (at < 0) return;
  btRigidBody* last = _parkedMoving.back();
  _parkedMoving[static_cast<size_t>(at)] = last;
  last->setUserIndex2(at);
  _parkedMoving.pop_back();
  body->setUserIndex2(-1);
}

// Bullet's object list changes by adding at the end and by moving the last
// object into the place of one removed; the marks follow it.
void DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
  _parkedAt.resize(static_cast<size_t>(m_collisionObjects.size()), 0);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  Removing(body);
  StopSweeping(body);
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

void DynamicsWorld::Sweep(btRigidBody* body) {
  if (std::find(_swept.begin(), _swept.end(), body) == _swept.end()) _swept.push_back(body);
}

void DynamicsWorld::StopSweeping(btRigidBody* body) {
  const auto it = std::find(_swept.begin(), _swept.end(), body);
  if (it != _swept.end()) _swept.erase(it);
}

void DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
  if (btRigidBody* body = btRigidBody::upcast(object)) return removeRigidBody(body);  // as Bullet's own does
  Removing(object);
  // What Bullet's own does for an object that is no rigid body, past its
  // upcast (already done here).
  btCollisionWorld::removeCollisionObject(object);  // NOLINT(bugprone-parent-virtual-call): see above
}

// Bullet's walks of every object of the world: the box update (of objects
// awake, which a parked one never is) and the saving of kinematic bodies'
// poses (a parked kinematic body still has its pose saved) skip what the
// marks say they would skip, without reading the object.
void DynamicsWorld::updateAabbs() {
  if (m_forceUpdateAllAabbs) return btDiscreteDynamicsWorld::updateAabbs();
  for (int i = 0; i < m_collisionObjects.size(); i++) {
    if (_parkedAt[static_cast<size_t>(i)] & kParked) continue;
    btCollisionObject* object = m_collisionObjects[i];
    if (object->isActive()) updateSingleAabb(object);
  }
}

// Bullet's island numbering (its island manager's two passes around the
// union of touching bodies), written out as Bullet 3.24 does it, but for
// parked bodies: while no broadphase pair holds one, a parked body is an
// island of its own that sleeps, and what Bullet writes to it here (island
// tag, solver index, hit fraction) is read by nothing until it comes back,
// when the next step writes it again. Its entry in the numbering is kept:
// the order the sort leaves the others' entries in depends on it, and that
// order is the solver's. A step in which a pair still holds a parked body
// (one left from before it was parked, until the broadphase clears it) is
// numbered by Bullet itself.
void DynamicsWorld::calculateSimulationIslands() {
  _parkedApart = !bulletIslandPasses && m_predictiveManifolds.size() == 0 && m_constraints.size() == 0;
  if (!_parkedApart) return btDiscreteDynamicsWorld::calculateSimulationIslands();
  btSimulationIslandManager* islands = getSimulationIslandManager();
  const int n = m_collisionObjects.size();
  int index = 0;
  for (int i = 0; i < n; i++) {
    const uint8_t mark = _parkedAt[static_cast<size_t>(i)];
    if (mark & kParked) {
      if (mark & kParkedDynamic) ++index;
      continue;
    }
    btCollisionObject* object = m_collisionObjects[i];
    if (!object->isStaticOrKinematicObject()) object->setIslandTag(index++);
    object->setCompanionId(-1);
    object->setHitFraction(btScalar(1.));
  }
  islands->initUnionFind(index);
  btUnionFind& unions = islands->getUnionFind();
  // Bullet's union of the bodies of every pair, watching for a parked one.
  btOverlappingPairCache* pairs = getPairCache();
  const int pairCount = pairs->getNumOverlappingPairs();
  const btBroadphasePair* pair = pairCount > 0 ? pairs->getOverlappingPairArrayPtr() : nullptr;
  for (int i = 0; i < pairCount; i++) {
    const auto* a = static_cast<const btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
    if (a->getActivationState() == DISABLE_SIMULATION || b->getActivationState() == DISABLE_SIMULATION) {
      _parkedApart = false;
      return btDiscreteDynamicsWorld::calculateSimulationIslands();  // numbered afresh, by Bullet
    }
    if (a->mergesSimulationIslands() && b->mergesSimulationIslands())
      unions.unite(a->getIslandTag(), b->getIslandTag());
  }
  index = 0;
  for (int i = 0; i < n; i++) {
    const uint8_t mark = _parkedAt[static_cast<size_t>(i)];
    if (mark & kParked) {
      if (mark & kParkedDynamic) unions.getElement(index++).m_sz = i;
      continue;
    }
    btCollisionObject* object = m_collisionObjects[i];
    if (!object->isStaticOrKinematicObject()) {
      object->setIslandTag(unions.find(index));
      unions.getElement(index).m_sz = i;
      object->setCompanionId(-1);
      index++;
    } else {
      object->setIslandTag(-1);
      object->setCompanionId(-2);
    }
  }
}

// The solver's pass over the islands, written out as Bullet 3.24 does it
// (its island manager's build and process, and the world's batching of
// islands for the solver) for the steps numbered above with parked bodies
// apart: each parked body's island, of one sleeping body with no manifold,
// is passed over without reading the body. Other steps are Bullet's own.
void DynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
  btSimulationIslandManager* islands = getSimulationIslandManager();
  if (!_parkedApart || !islands->getSplitIslands() || getDispatchInfo().m_deterministicOverlappingPairs)
    return btDiscreteDynamicsWorld::solveConstraints(solverInfo);
  m_sortedConstraints.resize(0);  // no constraints in such a step
  _batch.solver = m_constraintSolver;
  _batch.solverInfo = &solverInfo;
  _batch.debugDrawer = getDebugDrawer();
  _batch.bodies.resize(0);
  _batch.manifolds.resize(0);
  m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
  BuildIslands(islands->getUnionFind());
  ProcessIslands(islands->getUnionFind());
  _batch.Solve();
  m_constraintSolver->allSolved(solverInfo, m_debugDrawer);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
  for (int i = 0; i < m_collisionObjects.size(); i++) {
    if (_parkedAt[static_cast<size_t>(i)] & kParkedDynamic) continue;
    btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
    if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
      body->saveKinematicState(timeStep);
  }
}

// After the solver, before the poses move: a swept body whose step would
// carry it further than half its own half-thickness is swept along
// that motion against solid static and kinematic colliders it collides
// with, and its motion into the first one met stops at the point of
// impact (what runs along the surface is kept). Without it a body that
// moves more than its own width in a step (a flick sends the vehicle
// sideways at 200 units/s, 3 units a step) lands past a thin wall, and the
// solver pushes it out on the far side. Dynamic bodies are left to the
// solver: they give way.
void DynamicsWorld::integrateTransforms(btScalar timeStep) {
  for (btRigidBody* body : _swept) StopShortOfSolids(body, timeStep);
  btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}

void DynamicsWorld::StopShortOfSolids(btRigidBody* body, btScalar timeStep) {
  if (!body->isActive() || body->isStaticOrKinematicObject() || !body->getBroadphaseHandle()) return;
  const btCollisionShape* shape = body->getCollisionShape();
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 half = (hi - lo) * btScalar(0.5);
  const btScalar reach = btScalar(0.5) * std::min({half.x(), half.y(), half.z()});
  btVector3 motion = body->getLinearVelocity() * timeStep;
  if (motion.length2() <= reach * reach) return;
  // Two passes: the motion left after the first surface met may run into
  // a second one (a corner).
  for (int pass = 0; pass < 2; ++pass) {
    btVector3 normal;
    const btScalar hit = SweepFraction(body, motion, normal);
    if (hit >= btScalar(1)) break;
    // What goes into the surface stops at the impact, a skin short of it;
    // what runs along it goes on.
    constexpr btScalar kSkin = btScalar(0.005);
    const btScalar into = -motion.dot(normal);
    const btVector3 along = motion + normal * into;
    motion = along - normal * std::max(btScalar(0), hit * into - kSkin);
  }
  body->setLinearVelocity(motion / timeStep);
}

// The first surface met by the body's solid shapes moved by `motion`, as a
// fraction of it (1: none), with that surface's normal.
btScalar DynamicsWorld::SweepFraction(const btRigidBody* body, const btVector3& motion, btVector3& normal) {
  struct Closest final : btCollisionWorld::ClosestConvexResultCallback {
    Closest(const btRigidBody* self, const btVector3& motion)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), motion), self(self), motion(motion) {
      m_collisionFilterGroup = self->getBroadphaseHandle()->m_collisionFilterGroup;
      m_collisionFilterMask = self->getBroadphaseHandle()->m_collisionFilterMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask) ||
          !(m_collisionFilterGroup & proxy->m_collisionFilterMask))
        return false;
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return o != self && o->hasContactResponse() && o->isStaticOrKinematicObject() &&
             o->getActivationState() != DISABLE_SIMULATION;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      const btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Sliding along a surface (the track under the wheels) or leaving it is no impact.
      if (n.dot(motion) >= -btScalar(1e-4) * motion.length()) return btScalar(1);
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const btRigidBody* self;
    btVector3 motion;
  } closest(body, motion);
  const btTransform& pose = body->getWorldTransform();
  auto sweepOne = [&](const btCollisionShape* s, const btTransform& local) {
    if (!s->isConvex()) return;
    const btTransform from = pose * local;
    btTransform to = from;
    to.setOrigin(from.getOrigin() + motion);
    convexSweepTest(static_cast<const btConvexShape*>(s), from, to, closest);
  };
  const btCollisionShape* shape = body->getCollisionShape();
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      sweepOne(compound->getChildShape(i), compound->getChildTransform(i));
  } else {
    sweepOne(shape, btTransform::getIdentity());
  }
  if (!closest.hasHit()) return btScalar(1);
  normal = closest.m_hitNormalWorld;
  return closest.m_closestHitFraction;
}

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject()) continue;
    if (body->getActivationState() == ISLAND_SLEEPING && Still(body)) continue;
    body->applyDamping(timeStep);
  }
  for (btRigidBody* body : _parkedMoving)
    if (!body->isStaticOrKinematicObject() && !Still(body)) body->applyDamping(timeStep);
}

// Bullet reports each awake body's pose at the end of the step: its pose
// interpolated by the step's interpolation time, which is 0 for the
// variable step FixedStep asks for, so the pose itself with its rotation
// made a unit quaternion and back into a matrix. The motion state takes
// the position and the unit quaternion.
void DynamicsWorld::synchronizeMotionStates() {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body->isActive() || body->isStaticOrKinematicObject() || !body->getMotionState()) continue;
    const btTransform& pose = body->getInterpolationWorldTransform();
    static_cast<RigidbodyMotion*>(body->getMotionState())->Moved(pose.getOrigin(), pose.getRotation().safeNormalize());
  }
}

// Bullet predicts every awake body's motion here only to compare it with
// the body's own threshold for continuous collision; bodies without one
// (all of the game's: the vehicle's sweep is StopShortOfSolids) keep only
// what the pass sets on each of them, the hit fraction.
void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getCcdSquareMotionThreshold() != btScalar(0))
      createPredictiveContactsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
    else body->setHitFraction(btScalar(1));
  }
}

void DynamicsWorld::clearForces() {
  btDiscreteDynamicsWorld::clearForces();
  for (size_t i = _parkedMoving.size(); i-- > 0;) {
    btRigidBody* body = _parkedMoving[i];
    body->clearForces();
    if (Still(body)) Forget(body);
  }
}

void DynamicsWorld::updateActivationState(btScalar timeStep) {
  const bool sleepingOn = !gDisableDeactivation && gDeactivationTime != btScalar(0);
  for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (!body) continue;
    const int state = body->getActivationState();
    if (state == DISABLE_SIMULATION) continue;
    // (Asleep stays asleep unless Bullet's sleeping is switched off.)
    if (state == ISLAND_SLEEPING && sleepingOn && !body->isStaticOrKinematicObject() && Still(body)) continue;
    body->updateDeactivation(timeStep);
    if (body->wantsSleeping()) {
      if (body->isStaticOrKinematicObject()) {
        body->setActivationState(ISLAND_SLEEPING);
      } else {
        if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
        if (body->getActivationState() == ISLAND_SLEEPING) {
          body->setAngularVelocity(btVector3(0, 0, 0));
          body->setLinearVelocity(btVector3(0, 0, 0));
        }
      }
    } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
      body->setActivationState(ACTIVE_TAG);
    }
  }
}

int DynamicsWorld::IslandOf(const btPersistentManifold* m) {
  const btCollisionObject* a = m->getBody0();
  return a->getIslandTag() >= 0 ? a->getIslandTag() : m->getBody1()->getIslandTag();
}

// Bullet sorts the manifolds by island with its quicksort, reading each
// manifold's bodies at every comparison; the same quicksort over the
// island ids read once beside the manifolds leaves them in the same order.
void DynamicsWorld::SortByIsland() {
  const int manifolds = _islandManifolds.size();
  _keyed.resize(manifolds);
  for (int i = 0; i < manifolds; i++) _keyed[i] = {IslandOf(_islandManifolds[i]), _islandManifolds[i]};
  _keyed.quickSort(ByIsland());
  for (int i = 0; i < manifolds; i++) _islandManifolds[i] = _keyed[i].manifold;
}

bool DynamicsWorld::ParkedEntry(const btUnionFind& unions, int entry) const {
  return _parkedAt[static_cast<size_t>(unions.getElement(entry).m_sz)] & kParked;
}

void DynamicsWorld::BuildIslands(btUnionFind& unions) {
  _islandManifolds.resize(0);
  unions.sortIslands();
  const int count = unions.getNumElements();
  int end = 1;
  for (int start = 0; start < count; start = end) {
    const int island = unions.getElement(start).m_id;
    for (end = start + 1; end < count && unions.getElement(end).m_id == island; end++) {
    }
    if (end == start + 1 && ParkedEntry(unions, start)) continue;  // asleep; setting it asleep does nothing
    bool allSleeping = true;
    for (int k = start; k < end; k++) {
      const btCollisionObject* object = m_collisionObjects[unions.getElement(k).m_sz];
      if (object->getIslandTag() == island &&
          (object->getActivationState() == ACTIVE_TAG || object->getActivationState() == DISABLE_DEACTIVATION)) {
        allSleeping = false;
        break;
      }
    }
    for (int k = start; k < end; k++) {
      btCollisionObject* object = m_collisionObjects[unions.getElement(k).m_sz];
      if (object->getIslandTag() != island) continue;
      if (allSleeping) {
        object->setActivationState(ISLAND_SLEEPING);
      } else if (object->getActivationState() == ISLAND_SLEEPING) {
        object->setActivationState(WANTS_DEACTIVATION);
        object->setDeactivationTime(0.f);
      }
    }
  }
  btDispatcher* dispatcher = getDispatcher();
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; i++) {
    btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* a = manifold->getBody0();
    const btCollisionObject* b = manifold->getBody1();
    if ((a && a->getActivationState() != ISLAND_SLEEPING) || (b && b->getActivationState() != ISLAND_SLEEPING)) {
      if (a->isKinematicObject() && a->getActivationState() != ISLAND_SLEEPING && a->hasContactResponse())
        b->activate();
      if (b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING && b->hasContactResponse())
        a->activate();
      if (dispatcher->needsResponse(a, b)) _islandManifolds.push_back(manifold);
    }
  }
}

void DynamicsWorld::ProcessIslands(const btUnionFind& unions) {
  const int manifolds = _islandManifolds.size();
  SortByIsland();
  const int count = unions.getNumElements();
  int startManifold = 0, endManifold = 1;
  int end = 1;
  for (int start = 0; start < count; start = end) {
    const int island = unions.getElement(start).m_id;
    if ((start + 1 == count || unions.getElement(start + 1).m_id != island) && ParkedEntry(unions, start)) {
      end = start + 1;  // asleep, and no manifold is in it
      continue;
    }
    bool sleeping = true;
    for (end = start; end < count && unions.getElement(end).m_id == island; end++) {
      btCollisionObject* object = m_collisionObjects[unions.getElement(end).m_sz];
      _islandBodies.push_back(object);
      if (object->isActive()) sleeping = false;
    }
    int islandManifolds = 0;
    btPersistentManifold** first = nullptr;
    if (startManifold < manifolds && _keyed[startManifold].island == island) {
      first = &_islandManifolds[startManifold];
      for (endManifold = startManifold + 1; endManifold < manifolds && _keyed[endManifold].island == island;
           endManifold++) {
      }
      islandManifolds = endManifold - startManifold;
    }
    if (!sleeping) _batch.Add(&_islandBodies[0], _islandBodies.size(), first, islandManifolds);
    if (islandManifolds) startManifold = endManifold;
    _islandBodies.resize(0);
  }
}

// Islands gathered for the solver until a batch holds enough manifolds.
void DynamicsWorld::SolverBatch::Add(btCollisionObject** islandBodies, int bodyCount,
                                     btPersistentManifold** islandManifolds, int manifoldCount) {
  if (solverInfo->m_minimumSolverBatchSize <= 1) {
    solver->solveGroup(islandBodies, bodyCount, islandManifolds, manifoldCount, nullptr, 0, *solverInfo, debugDrawer,
                       dispatcher);
    return;
  }
  for (int i = 0; i < bodyCount; i++) bodies.push_back(islandBodies[i]);
  for (int i = 0; i < manifoldCount; i++) manifolds.push_back(islandManifolds[i]);
  if (manifolds.size() > solverInfo->m_minimumSolverBatchSize) Solve();
}

void DynamicsWorld::SolverBatch::Solve() {
  solver->solveGroup(bodies.size() ? &bodies[0] : nullptr, bodies.size(), manifolds.size() ? &manifolds[0] : nullptr,
                     manifolds.size(), nullptr, 0, *solverInfo, debugDrawer, dispatcher);
  bodies.resize(0);
  manifolds.resize(0);
}

// The object's place in Bullet's object list, as Bullet finds it when it
// removes one (its own index, else a search); -1 when it is not in the world.
int DynamicsWorld::PlaceOf(const btCollisionObject* object) {
  int at = object->getWorldArrayIndex();
  if (at < 0 || at >= m_collisionObjects.size() || m_collisionObjects[at] != object)
    at = m_collisionObjects.findLinearSearch(const_cast<btCollisionObject*>(object));
  return at < m_collisionObjects.size() ? at : -1;
}

void DynamicsWorld::MarkParked(const btCollisionObject* object, uint8_t mark) {
  if (const int at = PlaceOf(object); at >= 0) _parkedAt[static_cast<size_t>(at)] = mark;
}

void DynamicsWorld::Removing(const btCollisionObject* object) {
  const int at = PlaceOf(object);
  if (at < 0) return;
  _parkedAt[static_cast<size_t>(at)] = _parkedAt.back();
  _parkedAt.pop_back();
}
}  // namespace Engine
