// The layer broadphase against Bullet's own dynamic-tree broadphase, driven
// by the same calls: boxes that drift, tumble out of their leaves, jump,
// stop (and so go to the resting trees), come and go, and park (no group) to
// come back on another layer.
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/LayerBroadphase.h"

using Engine::LayerBroadphase;

namespace {

// Layer 0 ignores itself (loose debris), 1 collides with everything, 2 with
// 0 only, 3 with 1 only.
int MaskOf(int layer) {
  switch (layer) {
    case 0: return 0b0110;
    case 1: return 0b1111;
    case 2: return 0b0001;
    default: return 0b0010;
  }
}
bool Collide(int groupA, int maskA, int groupB, int maskB) { return (groupA & maskB) && (groupB & maskA); }

struct Thing {
  int id = 0;
  int group = 0, mask = 0;
  btVector3 lo, hi;
  btBroadphaseProxy* ours = nullptr;
  btBroadphaseProxy* bullets = nullptr;
  bool moving = true;
};

using PairSet = std::set<std::pair<int, int>>;

PairSet PairsOf(btBroadphaseInterface& bp) {
  PairSet out;
  btOverlappingPairCache* cache = bp.getOverlappingPairCache();
  for (int i = 0; i < cache->getNumOverlappingPairs(); ++i) {
    const btBroadphasePair& p = cache->getOverlappingPairArray()[i];
    int a = static_cast<Thing*>(p.m_pProxy0->m_clientObject)->id,
        b = static_cast<Thing*>(p.m_pProxy1->m_clientObject)->id;
    out.insert({std::min(a, b), std::max(a, b)});
  }
  return out;
}

const btDbvtVolume& Leaf(const btBroadphaseProxy* p) { return static_cast<const btDbvtProxy*>(p)->leaf->volume; }

struct Collector final : btBroadphaseRayCallback {  // (a box callback too)
  std::set<int> seen;
  uint32_t mask = ~0u;
  bool process(const btBroadphaseProxy* p) override {
    if (p->m_collisionFilterGroup & static_cast<int>(mask)) seen.insert(static_cast<Thing*>(p->m_clientObject)->id);
    return true;
  }
};

TEST(LayerBroadphaseTest, KeepsExactlyTheOverlappingPairsBulletsBroadphaseFinds) {
  LayerBroadphase ours;
  btDbvtBroadphase bullets;
  std::mt19937 rng(42);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<Thing> things(400);
  int nextId = 0;
  auto place = [&](Thing& t, btVector3 centre, float half) {
    t.lo = centre - btVector3(half, half, half);
    t.hi = centre + btVector3(half, half, half);
  };
  auto create = [&](Thing& t, int layer) {
    t.id = ++nextId;
    t.group = 1 << layer;
    t.mask = MaskOf(layer);
    place(t, btVector3(uniform(-6, 6), uniform(-2, 2), uniform(-6, 6)), uniform(0.1f, 0.6f));
    t.ours = ours.createProxy(t.lo, t.hi, 0, &t, t.group, t.mask, nullptr);
    t.bullets = bullets.createProxy(t.lo, t.hi, 0, &t, t.group, t.mask, nullptr);
    t.moving = true;
  };
  // Layer 3 has few members at a time, so that what its trees may pair with
  // follows each of them.
  auto someLayer = [&] { return static_cast<int>(rng() % 50 == 0 ? 3 : rng() % 3); };
  for (size_t i = 0; i < things.size(); ++i) create(things[i], i < 250 ? 0 : someLayer());

  int parked = 0, rested = 0, jumped = 0;
  for (int step = 0; step < 150; ++step) {
    for (Thing& t : things) {
      const float roll = uniform(0, 1);
      if (roll < 0.004f) {  // gone, and something new in its place
        ours.destroyProxy(t.ours, nullptr);
        bullets.destroyProxy(t.bullets, nullptr);
        create(t, someLayer());
        continue;
      }
      if (roll < 0.008f) {  // parked far away with no group, or back on another layer
        const int layer = rng() % 4 == 0 ? 3 : someLayer();
        const bool park = t.group != 0;
        t.group = park ? 0 : 1 << layer;
        t.mask = park ? 0 : MaskOf(layer);
        ours.SetFilter(t.ours, t.group, t.mask);
        t.bullets->m_collisionFilterGroup = t.group;
        t.bullets->m_collisionFilterMask = t.mask;
        const btVector3 at = park ? btVector3(500.0f + static_cast<float>(t.id) * 4, -500, 0)
                                  : btVector3(uniform(-6, 6), uniform(-2, 2), uniform(-6, 6));
        place(t, at, 0.3f);
        parked += park;
      } else if (roll < 0.02f) {
        t.moving = !t.moving;  // stops (its leaf goes to the resting tree) or starts again
        rested += !t.moving;
      }
      if (!t.moving && roll >= 0.008f) continue;
      if (roll > 0.99f) {  // a jump: far out of its leaf
        place(t, btVector3(uniform(-6, 6), uniform(-2, 2), uniform(-6, 6)), 0.3f);
        ++jumped;
      } else {
        // Drifting, and the box changing size as a tumbling body's does.
        const btVector3 d(uniform(-0.08f, 0.08f), uniform(-0.08f, 0.08f), uniform(-0.08f, 0.08f));
        const btVector3 grow(uniform(-0.02f, 0.02f), uniform(-0.02f, 0.02f), uniform(-0.02f, 0.02f));
        t.lo += d - grow;
        t.hi += d + grow;
        for (int k = 0; k < 3; ++k)
          if (t.hi[k] < t.lo[k] + 0.05f) t.hi[k] = t.lo[k] + 0.05f;
      }
      ours.setAabb(t.ours, t.lo, t.hi, nullptr);
      bullets.setAabb(t.bullets, t.lo, t.hi, nullptr);
    }
    ours.calculateOverlappingPairs(nullptr);
    bullets.calculateOverlappingPairs(nullptr);

    // The same leaves as Bullet's, and exactly the pairs whose leaves
    // overlap and whose filters let them: all of them, and no others.
    PairSet expected;
    for (const Thing& a : things) {
      ASSERT_TRUE(Leaf(a.ours).Mins() == Leaf(a.bullets).Mins() && Leaf(a.ours).Maxs() == Leaf(a.bullets).Maxs())
          << "step " << step << ", thing " << a.id;
      for (const Thing& b : things)
        if (a.id < b.id && Collide(a.group, a.mask, b.group, b.mask) && Intersect(Leaf(a.ours), Leaf(b.ours)))
          expected.insert({a.id, b.id});
    }
    ASSERT_EQ(PairsOf(ours), expected) << "step " << step;
    // Bullet's cache has those too, and besides them only pairs whose leaves
    // came apart and that it has not looked at yet.
    const PairSet theirs = PairsOf(bullets);
    for (const auto& p : expected) ASSERT_TRUE(theirs.count(p)) << "step " << step;

    // Ray and box queries meet the same leaves of the layers asked for.
    for (int q = 0; q < 4; ++q) {
      const btVector3 from(uniform(-7, 7), uniform(-3, 3), uniform(-7, 7)),
          to(uniform(-7, 7), uniform(-3, 3), uniform(-7, 7));
      Collector mine, reference;
      mine.mask = reference.mask = static_cast<uint32_t>(1 + rng() % 15);
      for (Collector* c : {&mine, &reference}) {
        const btVector3 dir = (to - from).normalized();
        for (int k = 0; k < 3; ++k) {
          c->m_rayDirectionInverse[k] = dir[k] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[k];
          c->m_signs[k] = c->m_rayDirectionInverse[k] < 0;
        }
        c->m_lambda_max = dir.dot(to - from);
      }
      ours.RayTest(from, to, mine.mask, mine);
      bullets.rayTest(from, to, reference);
      ASSERT_EQ(mine.seen, reference.seen) << "ray at step " << step;
      Collector inBox, inBulletsBox;
      const btVector3 lo = from - btVector3(1, 1, 1), hi = from + btVector3(1, 1, 1);
      ours.aabbTest(lo, hi, inBox);
      bullets.aabbTest(lo, hi, inBulletsBox);
      ASSERT_EQ(inBox.seen, inBulletsBox.seen) << "box at step " << step;
    }
  }
  // The run went through what it is meant to test.
  EXPECT_GT(parked, 20);
  EXPECT_GT(rested, 20);
  EXPECT_GT(jumped, 100);
  for (Thing& t : things) {
    ours.destroyProxy(t.ours, nullptr);
    bullets.destroyProxy(t.bullets, nullptr);
  }
  EXPECT_EQ(ours.proxyCount(), 0);
  EXPECT_EQ(ours.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
}

// A layer's trees are walked by what may pair with their members as they
// are now: a lone proxy that comes back from parking on a layer of its own
// is found by a box that later moves onto it while it rests.
TEST(LayerBroadphaseTest, AProxyBackFromParkingOnAnotherLayerIsFoundWhereItRests) {
  LayerBroadphase bp;
  Thing rester, mover;
  rester.id = 1, mover.id = 2;
  const btVector3 half(0.5f, 0.5f, 0.5f);
  rester.ours = bp.createProxy(-half, half, 0, &rester, 1 << 2, MaskOf(2), nullptr);
  bp.SetFilter(rester.ours, 0, 0);  // parked
  bp.setAabb(rester.ours, btVector3(100, 0, 0) - half, btVector3(100, 0, 0) + half, nullptr);
  bp.calculateOverlappingPairs(nullptr);
  bp.SetFilter(rester.ours, 1 << 3, MaskOf(3));  // back on layer 3, alone there
  bp.setAabb(rester.ours, -half, half, nullptr);
  for (int i = 0; i < 3; ++i) bp.calculateOverlappingPairs(nullptr);  // resting now
  const btVector3 away(5, 0, 0);
  mover.ours = bp.createProxy(away - half, away + half, 0, &mover, 1 << 1, MaskOf(1), nullptr);
  bp.calculateOverlappingPairs(nullptr);
  ASSERT_EQ(bp.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
  bp.setAabb(mover.ours, btVector3(0.4f, 0, 0) - half, btVector3(0.4f, 0, 0) + half, nullptr);
  bp.calculateOverlappingPairs(nullptr);
  EXPECT_EQ(bp.getOverlappingPairCache()->getNumOverlappingPairs(), 1);
  // Parked again, nothing finds it.
  bp.SetFilter(rester.ours, 0, 0);
  bp.setAabb(mover.ours, btVector3(9, 0, 0) - half, btVector3(9, 0, 0) + half, nullptr);
  bp.calculateOverlappingPairs(nullptr);
  bp.setAabb(mover.ours, -half, half, nullptr);
  bp.calculateOverlappingPairs(nullptr);
  EXPECT_EQ(bp.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
  bp.destroyProxy(rester.ours, nullptr);
  bp.destroyProxy(mover.ours, nullptr);
}

}  // namespace
