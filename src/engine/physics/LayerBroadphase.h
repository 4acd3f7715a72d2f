#pragma once
// The physics world's broadphase: Bullet's dynamic-tree broadphase
// (btDbvtBroadphase) with one pair of trees per layer instead of one pair for
// the whole world.
//
// An object's collision filter group is its layer's bit, and its mask the
// layers its row of the collision matrix allows. Bullet's broadphase keeps
// every object in the same two trees (moving and resting), so a loose cube
// that moves out of its box walks every other cube near it, and the pair
// cache turns each of them away by the filter (cubes never collide with
// cubes). Here each layer has its trees, and a walk visits only the trees of
// the layers the walker can pair with: a cube walks the track's, the walls',
// the vehicle's trees, never the cubes'. Ray queries walk only the trees of
// the layers in their mask.
//
// Within a tree everything is as in btDbvtBroadphase 3.24: the same boxes
// (the same margin, the same teleport rule), the same staging of objects
// that stopped moving into the resting tree, the same incremental
// rebalancing. Two things differ, both in the order pairs are found or let
// go, not in which pairs exist: pairs are found tree by tree, and every pair
// whose boxes no longer overlap is dropped in the same step (Bullet checks a
// number of pairs that depends on how many overlaps its walks met, most of
// them filtered ones).
//
// A proxy's filter (group and mask) must be changed through SetFilter while
// it is in the broadphase: the trees it sits in, and what each layer's trees
// may pair with, follow it.
#include <cstdint>

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

namespace Engine {

class LayerBroadphase final : public btBroadphaseInterface {
 public:
  // Layers 0-31 have trees of their own; objects whose group is not a single
  // layer (none in the game) share the last.
  static constexpr int kSets = 33;

  LayerBroadphase();
  ~LayerBroadphase() override;
  LayerBroadphase(const LayerBroadphase&) = delete;
  LayerBroadphase& operator=(const LayerBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int group, int mask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return &_pairs; }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return &_pairs; }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void resetPool(btDispatcher* dispatcher) override;
  void printStats() override {}

  // The ray walk of rayTest over the trees of the layers in `mask` only.
  void RayTest(const btVector3& from, const btVector3& to, uint32_t mask, btBroadphaseRayCallback& callback);
  // Sets a proxy's group and mask. Existing pairs stay (as when Bullet's
  // filters change); new ones are found when its box next changes.
  void SetFilter(btBroadphaseProxy* proxy, int group, int mask);

  // Counters for --stats and tests.
  int proxyCount() const { return _proxies; }
  int layersInUse() const;

 private:
  struct Proxy;
  struct Set;
  struct Collider;

  static int SetOf(int group);
  Set& SetFor(const Proxy* p);
  void Join(Proxy* p);   // counts its filter into its set's
  void Leave(Proxy* p);  // and out again
  bool MayPair(const Proxy* p, const Set& s) const;
  // The walks that find the pairs of a proxy whose tree leaf just changed.
  void FindPairs(Proxy* p);
  static void Refit(btDbvtNode* leaf, const btDbvtVolume& box);
  void Collide(btDispatcher* dispatcher);

  Set* _sets;
  uint64_t _used = 0;  // sets holding a proxy, by bit
  btHashedOverlappingPairCache _pairs;
  btDbvtProxy* _stageRoots[3] = {nullptr, nullptr, nullptr};  // two moving stages, then resting
  int _stageCurrent = 0;
  int _nextId = 0;
  int _proxies = 0;
  bool _needCleanup = true;
  btAlignedObjectArray<const btDbvtNode*> _rayStack;
};

}  // namespace Engine
