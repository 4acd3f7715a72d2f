#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/DataLoader.h"
#include "engine/GameObject.h"
#include "engine/JsonParse.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/physics/BulletGlue.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/LayerBroadphase.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace {

// The world the static Physics functions and newly enabled colliders use; null while none exists.
PhysicsWorld* g_world = nullptr;
Vec3 g_defaultGravity(0.0f, -9.81f, 0.0f);

ModuleRegistrar g_registrar("physics", 20, [](Runtime& rt) { return std::make_unique<PhysicsWorld>(rt); });

uint64_t PairKey(uint32_t a, uint32_t b) {
  // Sorting makes the key independent of the order in which Bullet names the two sides: (7, 3) and
  // (3, 7) both put 3 in the high half and 7 in the low half.
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

// The pair sets: power-of-two tables probed linearly. Proxy ids start at 1,
// so no key is 0.
size_t Slot(uint64_t key, size_t mask) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask; }

bool SetContains(const std::vector<uint64_t>& table, uint64_t key) {
  if (table.empty()) return false;
  size_t mask = table.size() - 1;
  // The loop has no other end than a match or a free slot. SetInsert keeps at least half of the
  // slots free, so one is found.
  for (size_t i = Slot(key, mask);; i = (i + 1) & mask) {
    if (table[i] == key) return true;
    if (table[i] == 0) return false;
  }
}

// Returns false when the key was there already.
bool SetInsert(std::vector<uint64_t>& table, size_t& count, uint64_t key) {
  // The table grows before it is more than half full: with 64 slots the 33rd key doubles it to
  // 128. Old keys are inserted again rather than copied, since their slots depend on the mask. The
  // size test runs before the search, so a key already present can trigger the growth too.
  if ((count + 1) * 2 > table.size()) {
    std::vector<uint64_t> old;
    old.swap(table);
    table.assign(std::max<size_t>(64, old.size() * 2), 0);
    count = 0;
    for (uint64_t k : old)
      if (k) SetInsert(table, count, k);
  }
  size_t mask = table.size() - 1;
  for (size_t i = Slot(key, mask);; i = (i + 1) & mask) {
    if (table[i] == key) return false;
    if (table[i] == 0) {
      table[i] = key;
      ++count;
      return true;
    }
  }
}

bool Receives(const Collider* c) { return c && c->isActiveAndEnabled() && !c->gameObject()->IsPendingDestroy(); }

// A body's velocity as it came into the contact: by the time contacts are
// read the solver has already stopped it, so the impulse it applied through
// this manifold is taken back out (`sign` +1 for body A, -1 for body B).
Vec3 ImpactVelocity(const btCollisionObject* o, const btPersistentManifold* m, float sign) {
  const btRigidBody* body = btRigidBody::upcast(o);
  // Lone colliders are plain collision objects, not rigid bodies, and stand still.
  if (!body) return Vec3(0.0f);
  btVector3 impulse(0, 0, 0);
  for (int k = 0; k < m->getNumContacts(); ++k) {
    const btManifoldPoint& p = m->getContactPoint(k);
    impulse += p.m_normalWorldOnB * p.m_appliedImpulse + p.m_lateralFrictionDir1 * p.m_appliedImpulseLateral1 +
               p.m_lateralFrictionDir2 * p.m_appliedImpulseLateral2;
  }
  // Bullet's normal points from B to A, so the impulse pushed A along it and B against it. A body
  // of mass 2 that came in at -5 and received an impulse of 10 now has velocity 0; 0 - 10 / 2
  // gives back -5. The linear factor leaves out axes on which the body cannot be moved.
  return FromBt(body->getLinearVelocity() - impulse * (sign * body->getInvMass()) * body->getLinearFactor());
}

btTransform PoseOf(const Collider* c) {
  // Position and rotation without scale, which the shapes carry themselves.
  const Transform* t = c->transform();
  return ToBt(t->position(), t->rotation());
}

}  // namespace

// Bullet's pools hold 4096 contact manifolds and algorithms; a burst of a few
// thousand debris cubes on the track needs more, and past the pool Bullet
// allocates on every new contact.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 8192;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 8192;
  return info;
}

// The world's Bullet objects. The dispatcher and the dynamics world are
// Bullet's with some passes written out (DynamicsWorld.h); the broadphase is
// ours (LayerBroadphase.h).
struct BulletWorld {
  btDefaultCollisionConfiguration config{PoolSizes()};
  FilteringDispatcher dispatcher{&config};
  LayerBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

// A new contact copied out of Bullet, so that handlers can change bodies or the world without
// touching the data still to be delivered. The colliders are held as Ref and looked up at each
// use, because a handler may destroy them.
struct PhysicsWorld::ContactRecord {
  uint64_t key = 0;
  Ref<Collider> a, b;
  bool trigger = false;
  int count = 0;
  Vec3 onA[4], onB[4], normalOnB[4];
  float distance[4] = {0, 0, 0, 0};
  Vec3 impulseOnA{0.0f};
  Vec3 velocityA{0.0f}, velocityB{0.0f};
};

// ---- set-up ----------------------------------------------------------------
PhysicsWorld::PhysicsWorld(Runtime& runtime) : _runtime(runtime), _bt(std::make_unique<BulletWorld>()) {
  _previous = g_world;
  g_world = this;
  std::fill(std::begin(_matrix), std::end(_matrix), 0xFFFFFFFFu);
  // Static colliders are moved only by us, and then their box is updated at
  // once: Bullet need not refresh every box in every step.
  _bt->world.setForceUpdateAllAabbs(false);
  // Bullet grows a moving body's box to cover where its predicted motion
  // takes it, for its continuous collision (the convex casts of the
  // continuous dispatch, bodies with a motion threshold), which the engine
  // does not use (the vehicle sweeps itself); the discrete narrowphase reads
  // only the current poses, and a pair is made in the step in which the
  // current boxes (contact threshold included) meet. So boxes cover the
  // current pose, and the motion is not predicted ahead of the solver.
  _bt->world.getDispatchInfo().m_useContinuous = false;
  _bt->world.setGravity(ToBt(_gravity));
}

PhysicsWorld::~PhysicsWorld() {
  // Normally the scene is gone already; anything left is cut loose.
  for (Collider* c : _standalone) {
    _bt->world.removeCollisionObject(c->_object);
    c->_standaloneIndex = -1;
    c->_world = nullptr;
  }
  for (Collider* c : _pending) c->_pendingIndex = -1, c->_world = nullptr;
  while (!_parkedBodies.empty()) {
    Rigidbody* rb = _parkedBodies.back();
    ReleaseParked(rb);
    rb->_world = nullptr;
  }
  for (Rigidbody* rb : _bodies) {
    if (rb->_inWorld) _bt->world.removeRigidBody(rb->_body);
    rb->_inWorld = false;
    rb->_index = -1;
    rb->_world = nullptr;
    for (Collider* c : rb->_colliders) c->_world = nullptr, c->_body = nullptr;
  }
  if (g_world == this) g_world = _previous;
}

PhysicsWorld* PhysicsWorld::Current() { return g_world; }

void PhysicsWorld::Start() {
  if (!Assets::Exists("engine/Layers.json")) return;
  std::string file = Assets::Find("engine/Layers.json");
  nlohmann::json j;
  Assets::ReadJson("engine/Layers.json", j);
  // LoadCollisionMatrix takes text, so the data is written out again; the path serves its error
  // messages.
  LoadCollisionMatrix(j.dump(), file);
}

// Replaces the whole matrix from JSON. Text that does not parse throws before anything is changed;
// a file without "ignoreCollisions" leaves all layers colliding. This sets the matrix alone:
// objects already in Bullet keep the mask they were added with.
void PhysicsWorld::LoadCollisionMatrix(const std::string& jsonText, const std::string& file) {
  nlohmann::json j;
  try {
    j = ParseJson(jsonText);
  } catch (const JsonParseError& e) {
    throw DataError(file, "", "", std::string("not valid JSON: ") + e.what());
  }
  std::fill(std::begin(_matrix), std::end(_matrix), 0xFFFFFFFFu);
  if (!j.is_object() || !j.contains("ignoreCollisions")) return;
  const auto& list = j["ignoreCollisions"];
  if (!list.is_array()) throw DataError(file, "", "ignoreCollisions", "expected a list of [layer, layer] pairs");
  for (size_t i = 0; i < list.size(); ++i) {
    std::string field = "ignoreCollisions[" + std::to_string(i) + "]";
    const auto& pair = list[i];
    if (!pair.is_array() || pair.size() != 2)
      throw DataError(file, "", field, "expected a pair of layer names, e.g. [\"Cubes\", \"Cubes\"]");
    int layers[2];
    for (size_t k = 0; k < 2; ++k) {
      const auto& v = pair[k];
      int layer = -1;
      if (v.is_string()) layer = Layers::NameToLayer(v.get<std::string>());
      else if (v.is_number_integer() && !JsonToInt(v, layer)) layer = -1;  // 4294967296 is not layer 0
      if (layer < 0 || layer > 31)
        throw DataError(file, "", field, "no layer " + v.dump() + " (name one from \"layers\")");
      layers[k] = layer;
    }
    // Both rows change so that the matrix stays symmetric: for layers 3 and 5, row 3 loses bit 5
    // and row 5 loses bit 3. A layer paired with itself clears the same bit twice, which does no
    // harm.
    _matrix[layers[0]] &= ~(1u << layers[1]);
    _matrix[layers[1]] &= ~(1u << layers[0]);
  }
}

void PhysicsWorld::SetGravity(const Vec3& g) {
  _gravity = g;
  _bt->world.setGravity(ToBt(g));
  for (Rigidbody* rb : _bodies) {
    rb->ApplyProperties();
    // Bullet does not simulate a sleeping body, so without this a resting one would ignore the new
    // gravity.
    rb->WakeUp();
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("Physics::IgnoreLayerCollision: layers must be 0-31, got " + std::to_string(a) + " and " +
               std::to_string(b));
    return;
  }
  uint32_t before[32];
  // The copy shows whether the call changes anything; a repeated setting then skips the costly
  // removal and re-adding below.
  std::copy(std::begin(_matrix), std::end(_matrix), before);
  if (ignore) {
    _matrix[a] &= ~(1u << b);
    _matrix[b] &= ~(1u << a);
  } else {
    _matrix[a] |= 1u << b;
    _matrix[b] |= 1u << a;
  }
  if (std::equal(std::begin(_matrix), std::end(_matrix), before)) return;
  // Bullet keeps existing pairs when filters change: re-enter the objects of
  // both layers so that the broadphase pairs them afresh.
  for (Collider* c : _standalone) {
    int layer = c->gameObject()->layer();
    if (layer != a && layer != b) continue;
    _bt->world.removeCollisionObject(c->_object);
    _bt->world.addCollisionObject(c->_object, static_cast<int>(1u << layer), FilterMask(layer));
    c->_object->forceActivationState(ISLAND_SLEEPING);
  }
  for (Rigidbody* rb : _bodies) {
    int layer = rb->gameObject()->layer();
    if (rb->_inWorld && (layer == a || layer == b)) {
      // These two calls leave the body list alone, so it can be walked while they run.
      RemoveBodyFromWorld(rb);
      AddBodyToWorld(rb);
    }
  }
}

// ---- colliders -------------------------------------------------------------
void PhysicsWorld::EnsureShape(Collider* c) {
  if (!c->_shape) {
    c->_shape = c->CreateShape();
    // The way back from a Bullet hit to its collider: ColliderOf reads this pointer.
    c->_shape->setUserPointer(c);
  }
  c->_syncedScale = c->transform()->lossyScale();
  c->ApplyScale(c->_syncedScale);
}

Rigidbody* PhysicsWorld::FindBodyFor(Collider* c, bool includePending) const {
  // Only the objects' bodies are read, not their other components: enabling
  // n colliders on one object stays linear in n.
  for (GameObject* g = c->gameObject(); g; g = g->Parent()) {
    for (Component* body : g->bodies()) {
      auto* rb = static_cast<Rigidbody*>(body);
      if (rb->isActiveAndEnabled()) return rb;
      // Enabled but its OnEnable is still to come in this activation.
      if (includePending && rb->enabled() && g->activeInHierarchy() && !g->IsPendingDestroy()) return rb;
    }
  }
  return nullptr;
}

void PhysicsWorld::ColliderEnabled(Collider* c) {
  if (c->_parked) {
    Rigidbody* parked = c->_body;
    // Its body comes back in this activation and brings it along.
    if (parked->enabled() && parked->gameObject()->activeInHierarchy()) return;
    ReleaseParked(parked);  // the body stays off: the collider goes on alone
  }
  EnsureShape(c);
  c->_syncedStamp = c->transform()->WorldStamp();
  c->_syncedLayer = c->gameObject()->layer();
  c->_syncedTrigger = c->_isTrigger;
  Rigidbody* rb = FindBodyFor(c, true);
  if (c->_isTrigger || !rb) {
    c->_body = rb && rb->isActiveAndEnabled() ? rb : nullptr;
    AddStandalone(c);
    if (rb && !c->_body) {
      // A trigger under a body that is about to be enabled: the body adopts it.
      c->_pendingIndex = static_cast<int>(_pending.size());
      _pending.push_back(c);
    }
    return;
  }
  if (rb->isActiveAndEnabled()) {
    AttachToBody(c, rb);
    RebuildBody(rb);
  } else {
    c->_pendingIndex = static_cast<int>(_pending.size());
    _pending.push_back(c);
  }
}

void PhysicsWorld::ColliderDisabled(Collider* c) {
  RemovePending(c);
  if (c->_standaloneIndex >= 0) RemoveStandalone(c);
  if (c->_bodySlot >= 0) {
    // Switched off together with its body (an object going idle): the shape
    // stays in the body, which is or will be parked.
    if (c->_body->_parked || GoesIdleWith(c->_body)) {
      c->_parked = true;
      return;
    }
    DetachFromBody(c);
  }
  c->_body = nullptr;
}

// Leaves and re-enters completely, which gives a new proxy id. Contacts that were already touching
// therefore count as new and are reported again.
void PhysicsWorld::ColliderChanged(Collider* c) {
  ColliderDisabled(c);
  ColliderEnabled(c);
}

void PhysicsWorld::ColliderDestroyed(Collider* c) {
  if (c->_parked) ReleaseParked(c->_body);
  ColliderDisabled(c);
}

void PhysicsWorld::AddStandalone(Collider* c) {
  if (!c->_object) {
    c->_object = new btCollisionObject();
    c->_object->setUserPointer(c);
  }
  btCollisionObject* o = c->_object;
  o->setCollisionShape(c->_shape);
  o->setFriction(c->_friction);
  // Triggers are static as well: the solver does not move them, and SyncCollider makes them follow
  // their transform.
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c->_isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  btTransform pose = PoseOf(c);
  // The pose has no scale, so the centre is scaled first and then rotated. Centre (1, 0, 0) at
  // scale 2, turned 90 degrees about y, lies at (0, 0, -2) from the object.
  pose.setOrigin(pose.getOrigin() + pose.getBasis() * ToBt(c->LocalCenter() * c->_syncedScale));
  o->setWorldTransform(pose);
  int layer = c->gameObject()->layer();
  _bt->world.addCollisionObject(o, static_cast<int>(1u << layer), FilterMask(layer));
  // A new Bullet object starts awake. Left so, it would pass the dispatcher's activity test and
  // keep contacts with sleeping bodies being computed.
  o->forceActivationState(ISLAND_SLEEPING);
  // A fresh id for each entry keeps a collider that was off and on again from matching its old
  // pairs.
  c->_proxyId = _nextProxyId++;
  c->_standaloneIndex = static_cast<int>(_standalone.size());
  _standalone.push_back(c);
}

void PhysicsWorld::RemoveStandalone(Collider* c) {
  _bt->world.removeCollisionObject(c->_object);
  Collider* last = _standalone.back();
  // Removal in constant time: taking A from [A, B, C] gives [C, B]. If the collider is itself the
  // last entry, these lines write to it, so its index is reset after them.
  _standalone[static_cast<size_t>(c->_standaloneIndex)] = last;
  last->_standaloneIndex = c->_standaloneIndex;
  _standalone.pop_back();
  c->_standaloneIndex = -1;
}

// Lists a solid collider with its body. The shape is not part of the body until RebuildBody runs,
// so callers must follow up with it, once after several attachments if they like.
void PhysicsWorld::AttachToBody(Collider* c, Rigidbody* rb) {
  c->_body = rb;
  c->_bodySlot = static_cast<int>(rb->_colliders.size());
  c->_proxyId = _nextProxyId++;
  rb->_colliders.push_back(c);
}

void PhysicsWorld::DetachFromBody(Collider* c) {
  Rigidbody* rb = c->_body;
  auto& list = rb->_colliders;
  Collider* last = list.back();
  list[static_cast<size_t>(c->_bodySlot)] = last;
  last->_bodySlot = c->_bodySlot;
  list.pop_back();
  c->_bodySlot = -1;
  c->_body = nullptr;
  if (rb->isActiveAndEnabled() && rb->gameObject()->activeInHierarchy()) {
    // The other colliders keep their proxy ids through the rebuild, so their running contacts are
    // not reported a second time.
    RebuildBody(rb);
  } else {
    // The body goes too (its object is being switched off): just let go of
    // the shape.
    if (rb->_inWorld) RemoveBodyFromWorld(rb);
    while (rb->_compound->getNumChildShapes() > 0)
      rb->_compound->removeChildShapeByIndex(rb->_compound->getNumChildShapes() - 1);
    // The body may have been using the collider's own shape directly. Pointing it at the emptied
    // compound, which does not belong to a collider, keeps it from holding a shape that is about
    // to be deleted.
    rb->_body->setCollisionShape(rb->_compound);
    rb->_usesCompound = true;
  }
}

void PhysicsWorld::RemovePending(Collider* c) {
  if (c->_pendingIndex < 0) return;
  Collider* last = _pending.back();
  _pending[static_cast<size_t>(c->_pendingIndex)] = last;
  last->_pendingIndex = c->_pendingIndex;
  _pending.pop_back();
  c->_pendingIndex = -1;
}

void PhysicsWorld::ResolvePending() {
  // BodyEnabled takes its colliders off this list, so what remains had no body arrive. Running
  // this before syncs and queries keeps a solid from being missed by either.
  while (!_pending.empty()) {
    Collider* c = _pending.back();
    _pending.pop_back();
    c->_pendingIndex = -1;
    // Its body never came: place it again with what is enabled now.
    if (c->_standaloneIndex >= 0) {
      // A waiting trigger is in Bullet already; only the body it reports to has to be settled.
      c->_body = FindBodyFor(c, false);
      continue;
    }
    Rigidbody* rb = FindBodyFor(c, false);
    if (rb) {
      AttachToBody(c, rb);
      RebuildBody(rb);
    } else {
      AddStandalone(c);
    }
  }
}

// ---- bodies ----------------------------------------------------------------
void PhysicsWorld::BodyEnabled(Rigidbody* rb) {
  if (rb->_parked) {
    if (UnparkBody(rb)) return;
    ReleaseParked(rb);
  }
  Transform* t = rb->transform();
  if (!rb->_body) {
    rb->_compound = new btCompoundShape(false, 0);
    rb->_motion = new RigidbodyMotion(rb);
    rb->_motion->pose = ToBt(t->position(), t->rotation());
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb->_mass, 1e-6f), rb->_motion, rb->_compound,
                                                  btVector3(1, 1, 1));
    rb->_body = new btRigidBody(info);
    rb->_body->setUserPointer(rb);
    rb->_usesCompound = true;
  }
  btTransform pose = ToBt(t->position(), t->rotation());
  rb->_motion->pose = pose;
  rb->_body->setWorldTransform(pose);
  rb->_body->setInterpolationWorldTransform(pose);
  rb->_syncedScale = t->lossyScale();
  rb->_hasMovePosition = rb->_hasMoveRotation = false;
  AddToBodyList(rb);
  SetSynced(rb, t->WorldStamp());

  // Adopt the enabled colliders below that have no nearer body.
  _scratch.clear();
  rb->gameObject()->GetComponentsInChildren<Collider>(_scratch);
  for (Collider* c : _scratch) {
    if (!c->isActiveAndEnabled() || c->_world != this || FindBodyFor(c, false) != rb) continue;
    RemovePending(c);
    if (c->_isTrigger) {
      c->_body = rb;
      continue;
    }
    if (c->_standaloneIndex >= 0) RemoveStandalone(c);
    else if (c->_bodySlot >= 0 && c->_body != rb) DetachFromBody(c);
    if (c->_bodySlot < 0) {
      c->_syncedScale = c->transform()->lossyScale();
      c->ApplyScale(c->_syncedScale);
      AttachToBody(c, rb);
    }
  }
  RebuildBody(rb);
}

void PhysicsWorld::AddToBodyList(Rigidbody* rb) {
  rb->_index = static_cast<int>(_bodies.size());
  _bodies.push_back(rb);
  _bodyChecks.push_back({rb->transform(), rb->_syncedStamp, rb->_hasMovePosition || rb->_hasMoveRotation});
}

void PhysicsWorld::RemoveFromBodyList(Rigidbody* rb) {
  if (rb->_index < 0) return;
  const size_t at = static_cast<size_t>(rb->_index);
  Rigidbody* last = _bodies.back();
  _bodies[at] = last;
  _bodyChecks[at] = _bodyChecks.back();
  last->_index = rb->_index;
  _bodies.pop_back();
  _bodyChecks.pop_back();
  rb->_index = -1;
}

void PhysicsWorld::SetSynced(Rigidbody* rb, uint64_t stamp) {
  rb->_syncedStamp = stamp;
  if (rb->_index >= 0) _bodyChecks[static_cast<size_t>(rb->_index)].syncedStamp = stamp;
}

void PhysicsWorld::MoveRequested(Rigidbody* rb) {
  if (rb->_index >= 0) _bodyChecks[static_cast<size_t>(rb->_index)].moveWaiting = true;
}

void PhysicsWorld::BodyDisabled(Rigidbody* rb) {
  if (rb->_parked) return;
  if (GoesIdleWith(rb)) {
    ParkBody(rb);
    return;
  }
  if (rb->_inWorld) RemoveBodyFromWorld(rb);
  RemoveFromBodyList(rb);
  // Let go of the shape first: the colliders may go away before the body.
  while (rb->_compound->getNumChildShapes() > 0)
    rb->_compound->removeChildShapeByIndex(rb->_compound->getNumChildShapes() - 1);
  rb->_body->setCollisionShape(rb->_compound);
  rb->_usesCompound = true;

  _scratchSolids.clear();
  _scratchSolids.swap(rb->_colliders);
  for (Collider* c : _scratchSolids) {
    c->_body = nullptr;
    c->_bodySlot = -1;
    if (c->_parked) {
      c->_parked = false;
      if (!c->isActiveAndEnabled()) c->_world = nullptr;
    }
  }
  // Colliders that stay on (the body alone was removed) become static or
  // join a body further up.
  for (Collider* c : _scratchSolids) {
    if (c->isActiveAndEnabled() && c->gameObject()->activeInHierarchy() && c->_world == this) {
      if (Rigidbody* up = FindBodyFor(c, false)) {
        AttachToBody(c, up);
        RebuildBody(up);
      } else {
        AddStandalone(c);
      }
    }
  }
  _scratchSolids.clear();
  // Triggers that reported to this body.
  _scratch.clear();
  rb->gameObject()->GetComponentsInChildren<Collider>(_scratch, true);
  for (Collider* c : _scratch)
    if (c->_body == rb) c->_body = FindBodyFor(c, false);
}

void PhysicsWorld::BodyDestroyed(Rigidbody* rb) {
  if (rb->_parked) {
    ReleaseParked(rb);
    return;
  }
  if (rb->_index >= 0 || rb->_inWorld) BodyDisabled(rb);
}

// ---- parking ---------------------------------------------------------------
bool PhysicsWorld::GoesIdleWith(const Rigidbody* rb) const {
  // The whole object is being switched off (not the component alone, not on
  // its way to destruction) while its body is in the world.
  const GameObject* go = rb->gameObject();
  return rb->_inWorld && rb->enabled() && !go->activeInHierarchy() && !go->IsPendingDestroy();
}

namespace {
// Drops every pair of one proxy that its box still overlaps: Bullet's own
// removal walks every pair of the world for each body.
struct PairEraser final : public btBroadphaseAabbCallback {
  btBroadphaseProxy* self;
  btOverlappingPairCache* cache;
  btDispatcher* dispatcher;
  bool process(const btBroadphaseProxy* other) override {
    if (other != self) cache->removeOverlappingPair(self, const_cast<btBroadphaseProxy*>(other), dispatcher);
    return true;
  }
};
}  // namespace

void PhysicsWorld::ParkBody(Rigidbody* rb) {
  RemoveFromBodyList(rb);
  if (rb->_movedIndex >= 0) {
    _moved[static_cast<size_t>(rb->_movedIndex)] = nullptr;
    rb->_movedIndex = -1;
  }
  btRigidBody* body = rb->_body;
  auto* proxy = static_cast<btDbvtProxy*>(body->getBroadphaseHandle());
  PairEraser eraser;
  eraser.self = proxy;
  eraser.cache = _bt->broadphase.getOverlappingPairCache();
  eraser.dispatcher = &_bt->dispatcher;
  // The tree leaf is the box pairs were made from (a little larger than the body's).
  _bt->broadphase.aabbTest(proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs(), eraser);
  _bt->broadphase.SetFilter(proxy, 0, 0);
  body->forceActivationState(DISABLE_SIMULATION);
  body->clearForces();
  rb->_walkedByBullet = _bt->world.Park(body);
  // A spot of its own far below the world, so that parked boxes overlap
  // nothing, not even each other, and cost the broadphase nothing.
  const uint32_t slot = _parkSlot++ & 4095u;
  const btVector3 at(-60000.0f + 4.0f * static_cast<float>(slot & 63u), -60000.0f,
                     -60000.0f + 4.0f * static_cast<float>(slot >> 6));
  _bt->broadphase.setAabb(proxy, at - btVector3(0.5f, 0.5f, 0.5f), at + btVector3(0.5f, 0.5f, 0.5f), &_bt->dispatcher);
  rb->_inWorld = false;
  rb->_parked = true;
  rb->_parkedIndex = static_cast<int>(_parkedBodies.size());
  _parkedBodies.push_back(rb);
  // Room in the live lists for every parked body to come back at once, so
  // that taking bodies out of the pool in play never grows them (the pool
  // parks its bodies while it warms up).
  const size_t all = _bodies.size() + _parkedBodies.size();
  if (_bodies.capacity() < all) {
    const size_t room = std::max(all, 2 * _bodies.capacity());
    _bodies.reserve(room);
    _bodyChecks.reserve(room);
    _moved.reserve(room);
  }
}

bool PhysicsWorld::UnparkBody(Rigidbody* rb) {
  // The quick way back covers one centred solid collider on the body's own
  // object, unchanged while idle (a pooled loose cube); anything else is
  // built afresh.
  if (rb->_usesCompound || rb->_colliders.size() != 1 || !_pending.empty()) return false;
  Collider* c = rb->_colliders[0];
  if (c->gameObject() != rb->gameObject() || c->_isTrigger || !c->enabled() || c->LocalCenter() != Vec3(0.0f))
    return false;
  Rigidbody* last = _parkedBodies.back();
  _parkedBodies[static_cast<size_t>(rb->_parkedIndex)] = last;
  last->_parkedIndex = rb->_parkedIndex;
  _parkedBodies.pop_back();
  rb->_parkedIndex = -1;
  rb->_parked = false;
  c->_parked = false;
  _bt->world.Unpark(rb->_body, rb->_walkedByBullet);

  Transform* t = rb->transform();
  const int layer = rb->gameObject()->layer();
  rb->_hasMovePosition = rb->_hasMoveRotation = false;
  AddToBodyList(rb);
  // Scale may have changed while idle (the cleaner shrinks cubes away).
  rb->_syncedScale = t->lossyScale();
  c->_syncedScale = rb->_syncedScale;
  c->ApplyScale(c->_syncedScale);
  c->_syncedStamp = t->WorldStamp();
  c->_syncedLayer = layer;
  c->_syncedTrigger = false;
  c->_proxyId = _nextProxyId++;  // a new entry into the world: its contacts are new
  btRigidBody* body = rb->_body;
  btTransform pose = ToBt(t->position(), t->rotation());
  rb->_motion->pose = pose;
  body->setWorldTransform(pose);
  body->setInterpolationWorldTransform(pose);
  SetSynced(rb, t->WorldStamp());
  body->setFriction(c->_friction);
  body->forceActivationState(ACTIVE_TAG);
  body->setDeactivationTime(0);
  rb->ApplyProperties();  // inertia for the scale, gravity, the kinematic state
  btBroadphaseProxy* proxy = body->getBroadphaseHandle();
  _bt->broadphase.SetFilter(proxy, static_cast<int>(1u << layer), FilterMask(layer));
  rb->_syncedLayer = layer;
  rb->_inWorld = true;
  if (!rb->_isKinematic) body->activate(true);
  _bt->world.updateSingleAabb(body);
  return true;
}

void PhysicsWorld::ParkedBodyChanged(Rigidbody* rb) {
  if (rb->_parked) _bt->world.ParkedChanged(rb->_body);
}

void PhysicsWorld::ReleaseParked(Rigidbody* rb) {
  if (!rb->_parked) return;
  Rigidbody* last = _parkedBodies.back();
  _parkedBodies[static_cast<size_t>(rb->_parkedIndex)] = last;
  last->_parkedIndex = rb->_parkedIndex;
  _parkedBodies.pop_back();
  rb->_parkedIndex = -1;
  rb->_parked = false;
  _bt->world.Forget(rb->_body);
  _bt->world.removeRigidBody(rb->_body);
  rb->_body->forceActivationState(ACTIVE_TAG);
  for (Collider* c : rb->_colliders) {
    c->_parked = false;
    c->_body = nullptr;
    c->_bodySlot = -1;
    if (!c->isActiveAndEnabled()) c->_world = nullptr;
  }
  rb->_colliders.clear();
  while (rb->_compound->getNumChildShapes() > 0)
    rb->_compound->removeChildShapeByIndex(rb->_compound->getNumChildShapes() - 1);
  rb->_body->setCollisionShape(rb->_compound);
  rb->_usesCompound = true;
  rb->ApplyProperties();
  if (!rb->isActiveAndEnabled()) rb->_world = nullptr;
}

// Switches between kinematic and dynamic. The body is out of the world while this happens, because
// Bullet gives world gravity to a body as it is added and skips kinematic ones.
void PhysicsWorld::BodyTypeChanged(Rigidbody* rb) {
  bool in = rb->_inWorld;
  if (in) RemoveBodyFromWorld(rb);
  rb->ApplyProperties();
  if (!rb->_isKinematic) {
    // Bullet derives a velocity for a kinematic body from its movement; clearing it lets the body
    // start from rest when it becomes dynamic.
    rb->_body->setLinearVelocity(btVector3(0, 0, 0));
    rb->_body->setAngularVelocity(btVector3(0, 0, 0));
  }
  Transform* t = rb->transform();
  rb->_motion->pose = ToBt(t->position(), t->rotation());
  rb->_body->setWorldTransform(rb->_motion->pose);
  rb->_body->setInterpolationWorldTransform(rb->_motion->pose);
  if (in) AddBodyToWorld(rb);
}

void PhysicsWorld::RebuildBody(Rigidbody* rb) {
  // Bullet caches a contact algorithm per pair, chosen by shape type. Removing the body drops its
  // pairs, so none survives with the old shape.
  if (rb->_inWorld) RemoveBodyFromWorld(rb);
  btCompoundShape* compound = rb->_compound;
  while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
  const auto& cols = rb->_colliders;
  // One collider on the body's own object without an offset has the same origin as the body, so
  // its shape is used directly. This saves the compound and also gives such a box the exact ray
  // test in RayWalk.
  if (cols.size() == 1 && cols[0]->gameObject() == rb->gameObject() && cols[0]->LocalCenter() == Vec3(0.0f)) {
    rb->_body->setCollisionShape(cols[0]->_shape);
    rb->_usesCompound = false;
  } else {
    Transform* bt = rb->transform();
    Quat inv = glm::inverse(bt->rotation());
    Vec3 origin = bt->position();
    for (Collider* c : cols) {
      Transform* ct = c->transform();
      // The child's pose as seen from the body. A body at (10, 0, 0) turned 90 degrees about y
      // with a child at (10, 0, -2) has the offset (0, 0, -2), which becomes (2, 0, 0). Scale is
      // not divided out, because the distance is in world units and the shape has its scale
      // already.
      Vec3 p = inv * (ct->TransformPoint(c->LocalCenter()) - origin);
      Quat q = inv * ct->rotation();
      compound->addChildShape(ToBt(p, q), c->_shape);
    }
    rb->_body->setCollisionShape(compound);
    rb->_usesCompound = true;
  }
  rb->ApplyProperties();
  // A body has one friction in Bullet: its first solid collider's.
  for (Collider* c : cols)
    if (!c->_isTrigger) {
      rb->_body->setFriction(c->_friction);
      break;
    }
  if (rb->isActiveAndEnabled() && rb->gameObject()->activeInHierarchy()) AddBodyToWorld(rb);
}

void PhysicsWorld::AddBodyToWorld(Rigidbody* rb) {
  if (rb->_inWorld) return;
  int layer = rb->gameObject()->layer();
  rb->_syncedLayer = layer;
  bool empty = rb->_usesCompound && rb->_compound->getNumChildShapes() == 0;
  // A body with no solid collider still moves, but touches nothing.
  int group = empty ? 0 : static_cast<int>(1u << layer);
  int mask = empty ? 0 : FilterMask(layer);
  _bt->world.addRigidBody(rb->_body, group, mask);
  if (rb->_collisionDetection == CollisionDetectionMode::Continuous) _bt->world.Sweep(rb->_body);
  rb->_inWorld = true;
  if (!rb->_isKinematic) rb->_body->activate(true);
  if (!rb->_useGravity) rb->_body->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::RemoveBodyFromWorld(Rigidbody* rb) {
  if (!rb->_inWorld) return;
  _bt->world.removeRigidBody(rb->_body);
  rb->_inWorld = false;
  if (rb->_movedIndex >= 0) {
    // Leaves a hole instead of erasing, so the other bodies' indices into the list stay right;
    // WriteBack skips the null.
    _moved[static_cast<size_t>(rb->_movedIndex)] = nullptr;
    rb->_movedIndex = -1;
  }
}

void PhysicsWorld::BodyMoved(Rigidbody* rb) {
  // The index doubles as a flag: a body reported twice before the write-back is listed once.
  if (rb->_movedIndex >= 0) return;
  rb->_movedIndex = static_cast<int>(_moved.size());
  _moved.push_back(rb);
}

void PhysicsWorld::Teleport(Rigidbody* rb) {
  Transform* t = rb->transform();
  btTransform pose = ToBt(t->position(), t->rotation());
  rb->_motion->pose = pose;
  SetSynced(rb, t->WorldStamp());
  if (rb->_isKinematic) return;  // Bullet takes the pose from the motion state in the step
  rb->_body->setWorldTransform(pose);
  rb->_body->setInterpolationWorldTransform(pose);
  if (rb->_inWorld) {
    rb->_body->activate(true);
    _bt->world.updateSingleAabb(rb->_body);
  }
}

// ---- stepping --------------------------------------------------------------
void PhysicsWorld::SyncCollider(Collider* c) {
  Transform* t = c->transform();
  uint64_t stamp = t->WorldStamp();
  if (stamp == c->_syncedStamp) return;  // a layer change moves the stamp too
  c->_syncedStamp = stamp;
  int layer = c->gameObject()->layer();
  if (layer != c->_syncedLayer) {
    c->_syncedLayer = layer;
    _bt->world.removeCollisionObject(c->_object);
    // Filters are fixed when an object is added, so a new layer means removing and adding it. The
    // proxy id stays, so contacts already running are not reported again.
    _bt->world.addCollisionObject(c->_object, static_cast<int>(1u << layer), FilterMask(layer));
    c->_object->forceActivationState(ISLAND_SLEEPING);
  }
  Vec3 scale = t->lossyScale();
  if (scale != c->_syncedScale) {
    c->_syncedScale = scale;
    c->ApplyScale(scale);
  }
  btTransform pose = ToBt(t->position(), t->rotation());
  pose.setOrigin(pose.getOrigin() + pose.getBasis() * ToBt(c->LocalCenter() * scale));
  c->_object->setWorldTransform(pose);
  // The step does not refresh the boxes of sleeping objects, and lone colliders are kept asleep;
  // without this the broadphase would still see the old place.
  _bt->world.updateSingleAabb(c->_object);
}

void PhysicsWorld::SyncBody(Rigidbody* rb) {
  if (!rb->_inWorld) return;
  Transform* t = rb->transform();
  if (rb->_isKinematic && (rb->_hasMovePosition || rb->_hasMoveRotation)) {
    // The transform jumps to the target now; Bullet sweeps the body there
    // during the step, pushing what is in the way.
    Vec3 p = rb->_hasMovePosition ? rb->_movePosition : t->position();
    Quat q = rb->_hasMoveRotation ? rb->_moveRotation : t->rotation();
    rb->_hasMovePosition = rb->_hasMoveRotation = false;
    // This changes the stamp, so the code below goes on to Teleport, which stores the target in
    // the motion state for the step to read.
    t->SetPositionAndRotation(p, q);
  }
  uint64_t stamp = t->WorldStamp();
  if (stamp == rb->_syncedStamp) return;  // the common case: untouched since the last write-back
  if (rb->gameObject()->layer() != rb->_syncedLayer) {
    // Removing and adding gives the body the group and mask of its new layer.
    RemoveBodyFromWorld(rb);
    AddBodyToWorld(rb);
  }
  Vec3 scale = t->lossyScale();
  if (scale != rb->_syncedScale) {
    rb->_syncedScale = scale;
    for (Collider* c : rb->_colliders) {
      c->_syncedScale = c->transform()->lossyScale();
      c->ApplyScale(c->_syncedScale);
    }
    // Child offsets in a compound depend on the scale, so it is built anew; a directly used shape
    // was already resized in place.
    if (rb->_usesCompound) RebuildBody(rb);
    else rb->ApplyProperties();
  }
  Teleport(rb);
}

void PhysicsWorld::SyncTransforms() {
  ResolvePending();
  // Only what game code touched needs work; the check is kept small because
  // it runs for every enabled body in every step.
  for (size_t i = 0; i < _bodyChecks.size(); ++i) {
    const BodyCheck& check = _bodyChecks[i];
    if (!check.moveWaiting && check.transform->WorldStamp() == check.syncedStamp) continue;
    Rigidbody* rb = _bodies[i];
    SyncBody(rb);
    _bodyChecks[i].syncedStamp = rb->_syncedStamp;
    _bodyChecks[i].moveWaiting = rb->_hasMovePosition || rb->_hasMoveRotation;
  }
  for (size_t i = 0; i < _standalone.size(); ++i) SyncCollider(_standalone[i]);
}

void PhysicsWorld::WriteBack() {
  // Loose cubes share one parent: invert its pose once, not once per cube.
  // The stamp check keeps this right when a moved body is itself a parent.
  Transform* parent = nullptr;
  uint64_t parentStamp = 0;
  Mat4 toParent(1.0f);
  Quat toParentRotation = Identity();
  for (Rigidbody* rb : _moved) {
    if (!rb) continue;
    rb->_movedIndex = -1;
    // A body with a shorter sleep delay than Bullet's (debris) asks to
    // sleep once it has been slow that long; Bullet lets its island sleep in
    // the next step unless something awake holds it.
    if (rb->_sleepDelay >= 0 && !rb->_isKinematic) {
      btRigidBody* body = rb->_body;
      if (body->getActivationState() == ACTIVE_TAG && body->getDeactivationTime() >= rb->_sleepDelay)
        body->setActivationState(WANTS_DEACTIVATION);
    }
    Transform* t = rb->_index >= 0 ? _bodyChecks[static_cast<size_t>(rb->_index)].transform : rb->transform();
    Vec3 p = FromBt(rb->_motion->pose.getOrigin());
    Quat q = FromBt(rb->_motion->rotation);
    Transform* up = t->parent();
    if (!up) {
      t->SetPositionAndRotation(p, q);
    } else {
      if (up != parent || up->WorldStamp() != parentStamp) {
        parent = up;
        parentStamp = up->WorldStamp();
        toParent = glm::inverse(up->localToWorldMatrix());
        toParentRotation = glm::inverse(up->rotation());
      }
      t->SetLocalPositionAndRotation(Vec3(toParent * Vec4(p, 1.0f)), toParentRotation * q);
    }
    SetSynced(rb, t->WorldStamp());
  }
  _moved.clear();
}

void PhysicsWorld::FixedStep(float dt) {
  auto start = std::chrono::steady_clock::now();
  SyncTransforms();
  _bt->dispatcher.step = _steps;
  _bt->world.stepSimulation(dt, 0, dt);
  WriteBack();
  CollectContacts();
  _stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ++_steps;
  Deliver();
}

// ---- contacts --------------------------------------------------------------
Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) const {
  const btCollisionShape* shape = o->getCollisionShape();
  if (shape->isCompound()) {
    auto* compound = static_cast<const btCompoundShape*>(shape);
    // An empty compound or an index that names no child gives null, which callers treat as no
    // collider.
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    shape = compound->getChildShape(childIndex);
  }
  return static_cast<Collider*>(shape->getUserPointer());
}

void PhysicsWorld::CollectContacts() {
  // This step's set of computed pairs starts empty, at least as large as the last one's.
  if (_pairs.size() < _previousPairs.size()) _pairs.assign(_previousPairs.size(), 0);
  else std::fill(_pairs.begin(), _pairs.end(), 0);
  _pairCount = 0;
  _contacts.clear();
  FilteringDispatcher& d = _bt->dispatcher;
  const int64_t step = d.step;
  int manifolds = d.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    ManifoldMark* mark = d.MarkOf(m);
    if (!mark || mark->computed != step) continue;  // not computed: as it was (settled debris)
    int n = m->getNumContacts();
    if (n == 0) {
      mark->inContact = false;
      continue;
    }
    const btCollisionObject* oa = m->getBody0();
    const btCollisionObject* ob = m->getBody1();
    Collider* ca = nullptr;
    Collider* cb = nullptr;
    auto findColliders = [&] {
      const btManifoldPoint& first = m->getContactPoint(0);
      ca = ColliderOf(oa, first.m_index0);
      cb = ColliderOf(ob, first.m_index1);
    };
    uint64_t key = mark->key;
    if (key == 0) {
      findColliders();
      if (!ca || !cb || ca == cb) {
        mark->inContact = false;
        continue;
      }
      key = PairKey(ca->_proxyId, cb->_proxyId);
      mark->key = key;
    }
    bool known = mark->inContact || SetContains(_previousPairs, key);
    auto keep = [&] {
      mark->inContact = true;
      return SetInsert(_pairs, _pairCount, key);
    };
    mark->inContact = false;
    if (!oa->isActive() && !ob->isActive() && oa->hasContactResponse() && ob->hasContactResponse()) {
      // Asleep against something static (an island that fell asleep in
      // this step): as it was.
      if (known) keep();
      continue;
    }
    bool touching = false;
    for (int k = 0; k < n && !touching; ++k) touching = m->getContactPoint(k).getDistance() < 0;
    // Once touching, a pair stays in contact while Bullet keeps points for
    // it, so a body resting on the track does not report again on every
    // wobble across zero distance.
    if (!touching && !known) continue;
    if (!keep() || known) continue;
    if (!ca) findColliders();
    ContactRecord r;
    r.key = key;
    r.a = ca;
    r.b = cb;
    r.trigger = !oa->hasContactResponse() || !ob->hasContactResponse();
    r.count = std::min(n, 4);
    for (int k = 0; k < r.count; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      r.onA[k] = FromBt(p.getPositionWorldOnA());
      r.onB[k] = FromBt(p.getPositionWorldOnB());
      r.normalOnB[k] = FromBt(p.m_normalWorldOnB);
      r.distance[k] = p.getDistance();
      r.impulseOnA += r.normalOnB[k] * p.getAppliedImpulse();
    }
    r.velocityA = ImpactVelocity(oa, m, 1.0f);
    r.velocityB = ImpactVelocity(ob, m, -1.0f);
    _contacts.push_back(r);
  }
  _pairs.swap(_previousPairs);
  std::swap(_pairCount, _previousPairCount);
}

namespace {

// Calls `call(component)` on each enabled component of `go` that overrides
// the hook, for as long as `other` stays enabled; any of them may destroy or
// disable anything.
template <class F> void ForEachHandler(GameObject* go, uint8_t hook, const Ref<Collider>& other, F&& call) {
  Ref<GameObject> g(go);
  for (size_t i = 0;; ++i) {
    GameObject* cur = g.Get();
    if (!cur || i >= cur->componentCount()) return;
    Component* c = cur->componentAt(i);
    if (!(c->hookMask() & hook) || !c->isActiveAndEnabled()) continue;
    if (!Receives(other.Get())) return;
    call(c);
  }
}

// The objects that hear about a contact of `self`: its own, and that of its
// body when the collider sits on a child of it.
template <class F> void ForEachReceiver(Collider* self, F&& visit) {
  Ref<GameObject> own(self->gameObject());
  Ref<Rigidbody> body(self->attachedRigidbody());
  visit(own.Get());
  if (Rigidbody* rb = body.Get(); rb && rb->gameObject() != own.Get()) visit(rb->gameObject());
}

}  // namespace

void PhysicsWorld::Deliver() {
  if (_delivering) return;
  _delivering = true;
  for (size_t i = 0; i < _contacts.size(); ++i) {
    const ContactRecord& r = _contacts[i];
    for (int side = 0; side < 2; ++side) {
      const Ref<Collider>& self = side == 0 ? r.a : r.b;
      const Ref<Collider>& other = side == 0 ? r.b : r.a;
      Collider* s = self.Get();
      if (!Receives(s) || !Receives(other.Get())) continue;
      if (r.trigger) {
        ForEachReceiver(s, [&](GameObject* go) {
          if (!go || !Receives(self.Get())) return;
          ForEachHandler(go, Component::kHookTriggerEnter, other,
                         [&](Component* c) { c->OnTriggerEnter(other.Get()); });
        });
        continue;
      }
      ForEachReceiver(s, [&](GameObject* go) {
        if (!go || !Receives(self.Get())) return;
        ForEachHandler(go, Component::kHookCollisionEnter, other, [&](Component* c) {
          Collider* o = other.Get();
          Collision col;
          col.collider = o;
          col.rigidbody = o->attachedRigidbody();
          col.gameObject = o->gameObject();
          float sign = side == 0 ? 1.0f : -1.0f;
          col.relativeVelocity = side == 0 ? r.velocityB - r.velocityA : r.velocityA - r.velocityB;
          col.impulse = r.impulseOnA * sign;
          col.contactCount = r.count;
          for (int k = 0; k < r.count; ++k) {
            ContactPoint& p = col.contacts[k];
            p.point = side == 0 ? r.onB[k] : r.onA[k];
            p.normal = r.normalOnB[k] * sign;
            p.separation = r.distance[k];
            p.thisCollider = self.Get();
            p.otherCollider = o;
          }
          c->OnCollisionEnter(col);
        });
      });
    }
  }
  _delivering = false;
}

// ---- queries ---------------------------------------------------------------
namespace {

struct RayCallback final : public btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers)
      : ClosestRayResultCallback(from, to), hitTriggers(triggers) {
    m_collisionFilterGroup = -1;
    m_collisionFilterMask = static_cast<int>(mask);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // Only the object's layer bit is compared with the query mask; the collision matrix plays no
    // part in queries.
    if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return hitTriggers || o->hasContactResponse();
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // The base class keeps the object but not the part that was hit. For a compound, Bullet passes
    // the child's index in this field, and ColliderOf needs it.
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  bool hitTriggers;
  int child = -1;
};

// The broadphase walk of a ray query. Boxes get an exact slab test:
// Bullet's convex casts (subsimplex and GJK alike) miss short rays that end
// inside a long box, such as a bullet's frame step into a side wall. Every
// other shape goes through Bullet's own test. A ray that starts inside a
// box does not hit it, as with Bullet's test.
struct RayWalk final : public btBroadphaseRayCallback {
  // Fills in what Bullet's tree walk reads: inverse direction, its signs and the length. From (0,
  // 0, 0) to (3, 4, 0) the direction is (0.6, 0.8, 0) and the length 5. The ends must differ,
  // which Raycast checks first.
  RayWalk(const btVector3& from, const btVector3& to, RayCallback& result) : from(from), to(to), result(result) {
    fromTrans.setIdentity();
    fromTrans.setOrigin(from);
    toTrans.setIdentity();
    toTrans.setOrigin(to);
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == btScalar(0)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result.needsCollision(object->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) TestBox(object, static_cast<const btBoxShape*>(shape));
    else btCollisionWorld::rayTestSingle(fromTrans, toTrans, object, shape, object->getWorldTransform(), result);
    return true;
  }

  void TestBox(const btCollisionObject* object, const btBoxShape* box) {
    const btTransform& world = object->getWorldTransform();
    const btTransform inv = world.inverse();
    // The ray is moved into the box's space, where its faces lie along the axes. The move does not
    // stretch anything, so fractions along the ray stay the same.
    const btVector3 a = inv * from, d = inv * to - a;
    // Bullet stores the extents with the margin taken off; adding it back gives the full box.
    const btVector3 h = box->getHalfExtentsWithMargin();
    btScalar enter = 0, leave = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      // A ray parallel to two faces cannot cross them: it misses if it runs outside them, and
      // otherwise this axis sets no limit.
      if (btFabs(d[i]) < btScalar(1e-12)) {
        if (a[i] < -h[i] || a[i] > h[i]) return;
        continue;
      }
      // Fractions at which the ray meets the two faces. From -3 to 1 against a half extent of 0.5
      // they are 2.5 / 4 = 0.625 and 3.5 / 4 = 0.875. The latest entry and the earliest exit over
      // the axes bound the hit; if they cross, the ray misses.
      btScalar t1 = (-h[i] - a[i]) / d[i], t2 = (h[i] - a[i]) / d[i];
      if (t1 > t2) std::swap(t1, t2);
      if (t1 > enter) enter = t1, axis = i;
      if (t2 < leave) leave = t2;
      if (enter > leave) return;
    }
    if (axis < 0 || enter >= result.m_closestHitFraction) return;  // starts inside, or farther than a hit
    btVector3 normal(0, 0, 0);
    // The face that was entered looks against the ray: moving towards +x hits the -x side.
    normal[axis] = d[axis] > 0 ? btScalar(-1) : btScalar(1);
    btCollisionWorld::LocalRayResult r(object, nullptr, world.getBasis() * normal, enter);
    result.addSingleResult(r, true);
  }

  btVector3 from, to;
  btTransform fromTrans, toTrans;
  RayCallback& result;
};

struct OverlapCallback final : public btCollisionWorld::ContactResultCallback {
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!(proxy->m_collisionFilterGroup & static_cast<int>(mask))) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return hitTriggers || o->hasContactResponse();
  }
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // Bullet may pass the probe as either object, so the other side and its child index are picked
    // by comparison.
    bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
    int index = probeFirst ? i1 : i0;
    Collider* c = world->ColliderOf(other->getCollisionObject(), index);
    if (!c) return 0;
    // A collider can yield several contact points, and is listed once. When the results are full,
    // further colliders are dropped and the count stays at the span's size.
    for (int k = 0; k < count; ++k)
      if (results[static_cast<size_t>(k)] == c) return 0;
    if (static_cast<size_t>(count) < results.size()) results[static_cast<size_t>(count++)] = c;
    return 0;
  }
  const PhysicsWorld* world = nullptr;
  const btCollisionObject* probe = nullptr;
  std::span<Collider*> results;
  int count = 0;
  uint32_t mask = 0;
  bool hitTriggers = true;
};

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& from, const Vec3& to, RaycastHit* hit, LayerMask mask, bool hitTriggers) {
  if (!_pending.empty()) ResolvePending();
  btVector3 a = ToBt(from), b = ToBt(to);
  if ((b - a).length2() < 1e-12f) return false;
  RayCallback cb(a, b, mask.value, hitTriggers);
  RayWalk walk(a, b, cb);
  _bt->broadphase.RayTest(a, b, mask.value, walk);
  if (!cb.hasHit()) return false;
  Collider* c = ColliderOf(cb.m_collisionObject, cb.child);
  if (!c) return false;
  if (hit) {
    hit->collider = c;
    hit->point = FromBt(cb.m_hitPointWorld);
    btVector3 n = cb.m_hitNormalWorld;
    hit->normal = n.length2() > 0 ? FromBt(n.normalized()) : Vec3(0.0f);
    hit->distance = cb.m_closestHitFraction * (b - a).length();
  }
  return true;
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::span<Collider*> results, LayerMask mask,
                                bool hitTriggers) {
  if (!_pending.empty()) ResolvePending();
  if (results.empty() || radius < 0) return 0;
  // Radius 0 is allowed and tests a tiny sphere; a negative one has returned 0 above.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb;
  cb.world = this;
  cb.probe = &probe;
  cb.results = results;
  cb.mask = mask.value;
  cb.hitTriggers = hitTriggers;
  cb.m_collisionFilterGroup = -1;
  cb.m_collisionFilterMask = static_cast<int>(mask.value);
  // The probe lives on the stack and is not added to the world. Results come in the order in which
  // Bullet finds them, not by distance.
  _bt->world.contactTest(&probe, cb);
  return cb.count;
}

int PhysicsWorld::activeBodyCount() const {
  int n = 0;
  for (const Rigidbody* rb : _bodies)
    if (rb->_inWorld && rb->_body->isActive()) ++n;
  return n;
}

uint64_t PhysicsWorld::StateFingerprint() const {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const btVector3& v) {
    for (int i = 0; i < 3; ++i) {
      const float f = static_cast<float>(v[i]);
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      h = (h ^ bits) * 0x100000001b3ull;
    }
  };
  for (const Rigidbody* rb : _bodies) {
    if (!rb->_inWorld) continue;
    const btTransform& t = rb->_body->getWorldTransform();
    mix(t.getOrigin());
    for (int row = 0; row < 3; ++row) mix(t.getBasis()[row]);
    mix(rb->_body->getLinearVelocity());
    mix(rb->_body->getAngularVelocity());
  }
  return h;
}

void PhysicsWorld::UseBulletIslandPasses(bool value) { _bt->world.bulletIslandPasses = value; }

int PhysicsWorld::overlappingPairCount() const {
  return _bt->broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
}

std::string PhysicsWorld::StatsReport() {
  char line[256];
  const BulletMemory::Counters memory = BulletMemory::Read();
  std::snprintf(line, sizeof line,
                "physics: %d bodies (%d awake, %d parked), %d static colliders, %.3f ms per step; "
                "broadphase %d proxies in %d layers' trees; Bullet heap %lld blocks from the system, %.1f MiB",
                bodyCount(), activeBodyCount(), parkedBodyCount(), staticColliderCount(),
                _steps ? _stepSeconds * 1000.0 / static_cast<double>(_steps) : 0.0, _bt->broadphase.proxyCount(),
                _bt->broadphase.layersInUse(), static_cast<long long>(memory.systemAllocations),
                static_cast<double>(memory.bytesHeld) / 1048576.0);
  return line;
}

// ---- static facade ---------------------------------------------------------
Vec3 Physics::gravity() { return g_world ? g_world->gravity() : g_defaultGravity; }
void Physics::SetGravity(const Vec3& g) {
  // Without a world the value goes into the default that gravity() then returns; with one, the
  // default stays as it was.
  if (g_world) g_world->SetGravity(g);
  else g_defaultGravity = g;
}

static float SafeLength(float d) { return std::min(d, 1e6f); }  // Bullet's float rays dislike infinity

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
  float len = glm::length(direction);
  if (!g_world || len <= 0 || maxDistance <= 0) return false;
  // Dividing by the length makes maxDistance count in world units: direction (0, 0, 2) with 10
  // ends 10 away, not 20. The default of 1e30 is cut to 1e6. On a miss, hit keeps its old
  // contents.
  Vec3 to = origin + direction / len * SafeLength(maxDistance);
  return g_world->Raycast(origin, to, &hit, mask, triggers == QueryTriggers::Collide);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Physics::Linecast(const Vec3& a, const Vec3& b, RaycastHit& hit, LayerMask mask, QueryTriggers triggers) {
  return g_world && g_world->Raycast(a, b, &hit, mask, triggers == QueryTriggers::Collide);
}

bool Physics::Linecast(const Vec3& a, const Vec3& b, LayerMask mask, QueryTriggers triggers) {
  return g_world && g_world->Raycast(a, b, nullptr, mask, triggers == QueryTriggers::Collide);
}

int Physics::OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results, LayerMask mask,
                                   QueryTriggers triggers) {
  return g_world ? g_world->OverlapSphere(center, radius, results, mask, triggers == QueryTriggers::Collide) : 0;
}

bool Physics::CheckSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers) {
  // One slot is enough to learn whether anything touches the sphere.
  Collider* one[1] = {nullptr};
  return OverlapSphereNonAlloc(center, radius, one, mask, triggers) > 0;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (g_world) g_world->IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) { return g_world && !g_world->LayersCollide(a, b); }

void Physics::SyncTransforms() {
  if (g_world) g_world->SyncTransforms();
}

// ---- hit and collision helpers ---------------------------------------------
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
// A RaycastHit that was not filled has no collider, so these helpers return null.
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* Collision::transform() const { return gameObject ? gameObject->transform() : nullptr; }

}  // namespace Engine
