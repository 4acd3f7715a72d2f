/*
 * Finds the pairs of objects whose boxes may touch by keeping, for each set of objects, one tree
 * of moving leaves and one of resting leaves. A proxy's group picks its set, and a census of the
 * set's groups and masks lets a walk pass over sets it cannot pair with. Creating a proxy or
 * changing its box walks the remaining trees and offers overlaps to the shared pair cache.
 * Collide, run through calculateOverlappingPairs, rebalances the trees, moves idle proxies to the
 * resting side and drops pairs that came apart. Join and Leave must bracket each change of filter
 * or set, since _used and the censuses steer all the walks.
 */
#include "engine/physics/LayerBroadphase.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

namespace Engine {

namespace {

constexpr int kStages = 2;  // moving stages; the resting one is kStages
constexpr int kMixed = 32;  // the set of groups that are not one layer
constexpr int kMoving = 0, kResting = 1;

// How many members of a set have each group (or mask) value: the union of
// the values is what the set may pair with.
struct Census {
  struct Entry {
    int value;
    int count;
  };
  std::vector<Entry> entries;
  // The OR of the values in entries. Add can simply OR a new value in, but Remove has to rebuild
  // it.
  uint32_t all = 0;

  void Add(int value) {
    for (Entry& e : entries)
      if (e.value == value) {
        ++e.count;
        return;
      }
    entries.push_back({value, 1});
    all |= static_cast<uint32_t>(value);
  }
  // A bit of the value going out may also belong to another entry, so it cannot just be cleared.
  // With 6 and 2 counted once each, all is 6; removing 6 leaves 2, which still holds a bit they
  // shared. A value that was not counted changes nothing.
  void Remove(int value) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].value != value) continue;
      if (--entries[i].count > 0) return;
      entries[i] = entries.back();
      entries.pop_back();
      all = 0;
      for (const Entry& e : entries) all |= static_cast<uint32_t>(e.value);
      return;
    }
  }
};

// Puts the item at the head, so a list runs from newest to oldest; links[0] is the previous item
// and links[1] the next.
void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}

// An item with no previous link is taken for the head, so the root passed must be that of the list
// it is in. The item keeps its old links until it is appended again.
void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0]) item->links[0]->links[1] = item->links[1];
  else list = item->links[1];
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

}  // namespace

struct LayerBroadphase::Proxy : btDbvtProxy {
  Proxy(const btVector3& lo, const btVector3& hi, void* user, int group, int mask)
      : btDbvtProxy(lo, hi, user, group, mask) {}
  int set = kMixed;
  // Leave takes out these values rather than the current filter, so the counts balance.
  int countedGroup = 0, countedMask = 0;  // what Join counted
  btDbvt& Tree(Set* sets) const;
};

struct LayerBroadphase::Set {
  btDbvt trees[2];  // kMoving, kResting
  // Resting leaves still to be rebalanced; Collide sets it to the tree's size whenever leaves
  // arrive and counts it down over the following steps.
  int fixedLeft = 0;
  int members = 0;
  Census groups, masks;
};

// Stages 0 and 1 are both moving and share a tree. The answer follows set and stage, so a leaf
// must be taken out before either changes.
btDbvt& LayerBroadphase::Proxy::Tree(Set* sets) const { return sets[set].trees[stage == kStages ? kResting : kMoving]; }

// Bullet's tree collider: each overlap of two leaves is offered to the pair
// cache, which keeps it if the two filters let it.
struct LayerBroadphase::Collider final : btDbvt::ICollide {
  explicit Collider(btOverlappingPairCache& pairs) : pairs(pairs) {}
  void Process(const btDbvtNode* a, const btDbvtNode* b) override {
    // A new proxy is already in its tree when createProxy walks, so it can meet its own leaf.
    if (a == b) return;
    auto* pa = static_cast<btDbvtProxy*>(a->data);
    auto* pb = static_cast<btDbvtProxy*>(b->data);
    // Ordering by id gives a pair the same two sides whichever of them did the walking.
    if (pa->m_uniqueId > pb->m_uniqueId) std::swap(pa, pb);
    pairs.addOverlappingPair(pa, pb);
  }
  // The form a box walk calls, with just the leaf it met; the other side is the proxy's leaf,
  // which must therefore be set before the walk.
  void Process(const btDbvtNode* n) override { Process(n, proxy->leaf); }
  btOverlappingPairCache& pairs;
  btDbvtProxy* proxy = nullptr;
};

LayerBroadphase::LayerBroadphase() : _sets(new Set[kSets]) {}

LayerBroadphase::~LayerBroadphase() { delete[] _sets; }

// Group 8 gives set 3, while 0 and 6 are not single bits and give 32. The unsigned cast lets the
// sign bit count as layer 31.
int LayerBroadphase::SetOf(int group) {
  const auto g = static_cast<uint32_t>(group);
  return std::has_single_bit(g) ? std::countr_zero(g) : kMixed;
}

LayerBroadphase::Set& LayerBroadphase::SetFor(const Proxy* p) { return _sets[p->set]; }

void LayerBroadphase::Join(Proxy* p) {
  Set& s = SetFor(p);
  p->countedGroup = p->m_collisionFilterGroup;
  p->countedMask = p->m_collisionFilterMask;
  s.groups.Add(p->countedGroup);
  s.masks.Add(p->countedMask);
  // The first member turns the set's bit on, and the last to go turns it off in Leave. Set 32
  // needs the 64-bit shift.
  if (s.members++ == 0) _used |= uint64_t{1} << p->set;
}

void LayerBroadphase::Leave(Proxy* p) {
  Set& s = SetFor(p);
  s.groups.Remove(p->countedGroup);
  s.masks.Remove(p->countedMask);
  if (--s.members == 0) _used &= ~(uint64_t{1} << p->set);
}

// Bullet's usual two-way filter test, made against the unions. A yes may still find no member that
// fits, since group and mask bits can come from different members; the pair cache then filters
// pair by pair.
bool LayerBroadphase::MayPair(const Proxy* p, const Set& s) const {
  return (static_cast<uint32_t>(p->m_collisionFilterMask) & s.groups.all) &&
         (static_cast<uint32_t>(p->m_collisionFilterGroup) & s.masks.all);
}

int LayerBroadphase::layersInUse() const { return std::popcount(_used); }

btBroadphaseProxy* LayerBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int, void* userPtr,
                                                int group, int mask, btDispatcher*) {
  // Bullet's vectors need 16-byte alignment, hence the aligned block; destroyProxy ends it with an
  // explicit destructor call and btAlignedFree.
  auto* p = new (btAlignedAlloc(sizeof(Proxy), 16)) Proxy(aabbMin, aabbMax, userPtr, group, mask);
  const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  p->stage = _stageCurrent;
  p->m_uniqueId = ++_nextId;
  p->set = SetOf(group);
  Join(p);
  p->leaf = _sets[p->set].trees[kMoving].insert(box, p);
  ListAppend(p, _stageRoots[_stageCurrent]);
  ++_proxies;
  Collider collider(_pairs);
  collider.proxy = p;
  // Clearing the lowest bit each time visits the used sets in rising order: 0b1010 gives set 1,
  // then set 3.
  for (uint64_t used = _used; used; used &= used - 1) {
    Set& s = _sets[std::countr_zero(used)];
    if (!MayPair(p, s)) continue;
    s.trees[kMoving].collideTV(s.trees[kMoving].m_root, box, collider);
    s.trees[kResting].collideTV(s.trees[kResting].m_root, box, collider);
  }
  return p;
}

void LayerBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto* p = static_cast<Proxy*>(proxy);
  p->Tree(_sets).remove(p->leaf);
  ListRemove(p, _stageRoots[p->stage]);
  Leave(p);
  // The cached pairs point at the proxy, so they go before its memory does.
  _pairs.removeOverlappingPairsContainingProxy(p, dispatcher);
  p->~Proxy();
  btAlignedFree(p);
  --_proxies;
  _needCleanup = true;
}

void LayerBroadphase::SetFilter(btBroadphaseProxy* proxy, int group, int mask) {
  auto* p = static_cast<Proxy*>(proxy);
  if (p->m_collisionFilterGroup == group && p->m_collisionFilterMask == mask) return;
  // Has to come before p->set changes, as it finds the census through it; Join below then counts
  // into the new set.
  Leave(p);
  p->m_collisionFilterGroup = group;
  p->m_collisionFilterMask = mask;
  // A proxy with no group pairs with nothing wherever it is: it stays put
  // (a parked body keeps its place for when it comes back).
  const int set = group == 0 ? p->set : SetOf(group);
  if (set != p->set) {
    btDbvt& from = p->Tree(_sets);
    // A copy, because the node holding the volume is given up by remove.
    const btDbvtVolume box = p->leaf->volume;
    from.remove(p->leaf);
    p->set = set;
    p->leaf = p->Tree(_sets).insert(box, p);
  }
  Join(p);
}

// Walks with the leaf's stored volume, which may include the margin, so pairs are found a little
// before the exact boxes touch.
void LayerBroadphase::FindPairs(Proxy* p) {
  Collider collider(_pairs);
  collider.proxy = p;
  for (uint64_t used = _used; used; used &= used - 1) {
    Set& s = _sets[std::countr_zero(used)];
    if (!MayPair(p, s)) continue;
    s.trees[kResting].collideTTpersistentStack(s.trees[kResting].m_root, p->leaf, collider);
    s.trees[kMoving].collideTTpersistentStack(s.trees[kMoving].m_root, p->leaf, collider);
  }
}

// A leaf of a layer whose members never pair with each other moves in
// place: its new box goes into the leaf and up its branch, instead of the
// leaf leaving the tree and coming back in from the root. The branch is
// walked only by other layers' boxes and by queries, which find the same
// leaves either way; teleports, and leaves going to rest or waking, are
// still put back in the tree where they fit, as Bullet does.
void LayerBroadphase::Refit(btDbvtNode* leaf, const btDbvtVolume& box) {
  leaf->volume = box;
  for (btDbvtNode* n = leaf->parent; n; n = n->parent) {
    const btDbvtVolume before = n->volume;
    Merge(n->childs[0]->volume, n->childs[1]->volume, n->volume);
    // Once a node's box comes out unchanged, nothing above it can change either.
    if (!NotEqual(before, n->volume)) break;
  }
}

// btDbvtBroadphase::setAabb, in the proxy's own trees.
void LayerBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher*) {
  auto* p = static_cast<Proxy*>(proxy);
  Set& s = SetFor(p);
  btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  bool collide = false;
  if (p->stage == kStages) {
    // Resting, now moving again.
    s.trees[kResting].remove(p->leaf);
    p->leaf = s.trees[kMoving].insert(box, p);
    collide = true;
  } else if (Intersect(p->leaf->volume, box)) {
    // Moving: the leaf grows by the margin once the box leaves it.
    if (!p->leaf->volume.Contain(box)) {
      // With a margin of 0.05, a box from 0 to 1 is stored as -0.05 to 1.05, and a later move by
      // 0.04 leaves the tree alone and walks nothing.
      box.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));
      // Asks whether members of the set could pair with each other. Groups 4 with masks 3 share no
      // bit, so the leaf is refitted; with masks 7 they share 4, and the leaf is reinserted.
      if (s.groups.all & s.masks.all) s.trees[kMoving].update(p->leaf, box);
      else Refit(p->leaf, box);
      collide = true;
    }
  } else {
    // Teleported.
    s.trees[kMoving].update(p->leaf, box);
    collide = true;
  }
  // The exact box, without the margin; Collide uses it when the proxy goes to rest.
  p->m_aabbMin = aabbMin;
  p->m_aabbMax = aabbMax;
  // Runs even when the box did not change: any call here counts as movement and keeps the proxy
  // out of the resting tree for now.
  if (p->stage != _stageCurrent) {
    ListRemove(p, _stageRoots[p->stage]);
    p->stage = _stageCurrent;
    ListAppend(p, _stageRoots[_stageCurrent]);
  }
  if (collide) {
    _needCleanup = true;
    FindPairs(p);
  }
}

void LayerBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

namespace {
struct RayTester final : btDbvt::ICollide {
  explicit RayTester(btBroadphaseRayCallback& cb) : cb(cb) {}
  void Process(const btDbvtNode* leaf) override { cb.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
  btBroadphaseRayCallback& cb;
};
struct AabbTester final : btDbvt::ICollide {
  explicit AabbTester(btBroadphaseAabbCallback& cb) : cb(cb) {}
  void Process(const btDbvtNode* leaf) override { cb.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
  btBroadphaseAabbCallback& cb;
};
}  // namespace

void LayerBroadphase::rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
  RayTester tester(callback);
  for (uint64_t used = _used; used; used &= used - 1)
    for (btDbvt& tree : _sets[std::countr_zero(used)].trees)
      tree.rayTestInternal(tree.m_root, from, to, callback.m_rayDirectionInverse, callback.m_signs,
                           callback.m_lambda_max, aabbMin, aabbMax, _rayStack, tester);
}

// Sets are visited by number, not by distance, so hits come in no order along the ray. The mask
// picks whole sets by the union of their groups, so the callback may still be given a proxy whose
// own group is outside it.
void LayerBroadphase::RayTest(const btVector3& from, const btVector3& to, uint32_t mask,
                              btBroadphaseRayCallback& callback) {
  RayTester tester(callback);
  const btVector3 none(0, 0, 0);
  for (uint64_t used = _used; used; used &= used - 1) {
    Set& s = _sets[std::countr_zero(used)];
    if (!(s.groups.all & mask)) continue;
    for (btDbvt& tree : s.trees)
      tree.rayTestInternal(tree.m_root, from, to, callback.m_rayDirectionInverse, callback.m_signs,
                           callback.m_lambda_max, none, none, _rayStack, tester);
  }
}

// Tests the stored volumes, so an object whose exact box lies just outside the bounds can be
// reported.
void LayerBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
  AabbTester tester(callback);
  const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
  for (uint64_t used = _used; used; used &= used - 1)
    for (const btDbvt& tree : _sets[std::countr_zero(used)].trees) tree.collideTV(tree.m_root, bounds, tester);
}

void LayerBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) { Collide(dispatcher); }

// btDbvtBroadphase::collide, tree pair by tree pair.
void LayerBroadphase::Collide(btDispatcher* dispatcher) {
  for (uint64_t used = _used; used; used &= used - 1) {
    Set& s = _sets[std::countr_zero(used)];
    s.trees[kMoving].optimizeIncremental(1);
    if (s.fixedLeft) {
      // Spreads the work over steps: 250 resting leaves give 3 passes a step, and fixedLeft
      // reaches 0 after 84 steps.
      const int count = 1 + s.trees[kResting].m_leaves / 100;
      s.trees[kResting].optimizeIncremental(count);
      s.fixedLeft = std::max(0, s.fixedLeft - count);
    }
  }
  // What did not move in the last step goes to its resting tree.
  _stageCurrent = (_stageCurrent + 1) % kStages;
  // The stage being switched to holds proxies last touched before the previous call. One created
  // in stage 0 survives the first call, which looks at stage 1, and goes to rest in the second
  // unless setAabb has moved it to stage 1 meanwhile.
  if (auto* current = static_cast<Proxy*>(_stageRoots[_stageCurrent])) {
    uint64_t staged = 0;
    do {
      // Read first, because ListAppend overwrites the links.
      auto* next = static_cast<Proxy*>(current->links[1]);
      ListRemove(current, _stageRoots[current->stage]);
      ListAppend(current, _stageRoots[kStages]);
      Set& s = SetFor(current);
      s.trees[kMoving].remove(current->leaf);
      const btDbvtVolume box = btDbvtVolume::FromMM(current->m_aabbMin, current->m_aabbMax);
      current->leaf = s.trees[kResting].insert(box, current);
      current->stage = kStages;
      staged |= uint64_t{1} << current->set;
      current = next;
    } while (current);
    for (; staged; staged &= staged - 1) {
      Set& s = _sets[std::countr_zero(staged)];
      s.fixedLeft = s.trees[kResting].m_leaves;
    }
    // Going to rest shrinks a leaf to its exact box, which can part pairs that overlapped only by
    // the margin.
    _needCleanup = true;
  }
  // Every pair whose leaves came apart goes.
  if (_needCleanup) {
    btBroadphasePairArray& pairs = _pairs.getOverlappingPairArray();
    for (int i = 0; i < pairs.size();) {
      auto* pa = static_cast<btDbvtProxy*>(pairs[i].m_pProxy0);
      auto* pb = static_cast<btDbvtProxy*>(pairs[i].m_pProxy1);
      // Compares the stored volumes, so a pair lasts until the margins part too, and small
      // movements do not drop and find it again.
      if (Intersect(pa->leaf->volume, pb->leaf->volume)) {
        ++i;
        continue;
      }
      if (pa->m_uniqueId > pb->m_uniqueId) std::swap(pa, pb);
      _pairs.removeOverlappingPair(pa, pb, dispatcher);  // the last pair takes its place
    }
  }
  _needCleanup = false;
}

void LayerBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  btDbvtVolume bounds;
  bool any = false;
  for (uint64_t used = _used; used; used &= used - 1)
    for (const btDbvt& tree : _sets[std::countr_zero(used)].trees) {
      if (tree.empty()) continue;
      if (any) {
        // Merge writes to bounds, so its old value is read from a copy.
        const btDbvtVolume before = bounds;
        Merge(before, tree.m_root->volume, bounds);
      } else {
        bounds = tree.m_root->volume;
      }
      any = true;
    }
  // With no leaves at all the answer is an empty box at the origin.
  if (!any) bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
  aabbMin = bounds.Mins();
  aabbMax = bounds.Maxs();
}

void LayerBroadphase::resetPool(btDispatcher*) {
  // Live proxies hold leaves in these trees, so nothing is reset until the last is destroyed. By
  // then Leave has emptied the censuses and _used.
  if (_proxies > 0) return;
  for (int i = 0; i < kSets; ++i) {
    for (btDbvt& tree : _sets[i].trees) tree.clear();
    _sets[i].fixedLeft = 0;
  }
  _stageCurrent = 0;
  // Ids set the order within a pair, so starting again from 0 lets a refilled world number its
  // proxies as a new one would.
  _nextId = 0;
  _needCleanup = true;
  for (btDbvtProxy*& root : _stageRoots) root = nullptr;
}

}  // namespace Engine
