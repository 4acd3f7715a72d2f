// Searches for tracked component types: the pruned walk finds what a full
// walk finds, in the same order, whatever the tree went through, and the
// scene's TrackedStamp moves exactly when such a search may have changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestContext.h"
#include "engine/Scene.h"

using namespace Engine;

namespace {

// Runs one scene through a list of changes and, after each, compares the pruned search with the
// full one and checks whether the stamp moved. Marked and MarkedChild are the components the
// searches look for, while Plain gives objects a component that neither may return. The fixture
// owns the scene and the comparison. The changes share that scene and build on each other, so
// their order matters.
class Marked : public Component {
 public:
  Marked() { MarkTracked(); }
};
class MarkedChild : public Marked {};  // tracked through its base
class Plain : public Component {};

class TrackedSearchTest : public ::testing::Test {
 protected:
  TestKit::TestContext ctx{0.02f};
  Scene& scene() { return ctx.scene(); }

  // Both walks, objects switched off left out and kept.
  void ExpectSameAsFullSearch(const std::string& step) {
    for (bool inactive : {false, true}) {
      std::vector<Marked*> full, pruned;
      scene().FindObjectsOfType<Marked>(full, inactive);
      scene().FindTrackedObjectsOfType<Marked>(pruned, inactive);
      // Vector equality compares the pointers position by position, so a right set in the wrong
      // order fails too.
      EXPECT_EQ(pruned, full) << step << (inactive ? " (switched off kept)" : "");
    }
  }
};

TEST_F(TrackedSearchTest, PrunedSearchMatchesTheFullOneAndTheStampMovesOnlyWhenItMayChange) {
  GameObject* level = scene().CreateObject("level");
  GameObject* pool = scene().CreateObject("pool");
  // With the pool off, cube and shot turn up only in searches that keep switched-off objects.
  pool->SetActive(false);
  GameObject* a = scene().CreateObject("a", level->transform());
  GameObject* b = scene().CreateObject("b", level->transform());
  GameObject* cube = scene().CreateObject("cube", pool->transform());
  cube->AddComponent<Plain>();
  Marked* ma = a->AddComponent<Marked>();
  // b has no tracked component itself, so the pruned walk must still go through it to reach deep.
  GameObject* deep = scene().CreateObject("deep", b->transform());
  deep->AddComponent<MarkedChild>();
  GameObject* shot = scene().CreateObject("shot", pool->transform());
  shot->AddComponent<Marked>();
  ExpectSameAsFullSearch("built");

  struct Case {
    const char* what;
    std::function<void()> change;
    // True even where the result stays the same: adding Plain to b finds nothing new, yet the
    // stamp is expected to move.
    bool stampMoves;
  };
  // The lambdas hold the pointers above by reference, so a case that uses an object must come
  // before the one that destroys it.
  const Case cases[] = {
      {"a plain object leaves the pool", [&] { cube->transform()->SetParent(level->transform()); }, false},
      {"it goes back", [&] { cube->transform()->SetParent(pool->transform()); }, false},
      {"a branch without tracked parts is reordered", [&] { cube->transform()->SetSiblingIndex(5); }, false},
      {"objects switch off and on",
       [&] {
         // b stays off from here on, so deep drops out of the search that skips switched-off
         // objects. The stamp is still expected to hold: it doesn't cover activity.
         b->SetActive(false);
         a->SetActive(false);
         a->SetActive(true);
       },
       false},
      {"a tracked shot leaves the pool", [&] { shot->transform()->SetParent(level->transform()); }, true},
      {"its branch is put first", [&] { shot->transform()->SetSiblingIndex(0); }, true},
      {"a parent of a tracked one moves", [&] { b->transform()->SetParent(a->transform()); }, true},
      {"a component is added", [&] { b->AddComponent<Plain>(); }, true},
      {"a tracked component is added under construction",
       [&] {
         GameObject* g = scene().CreateObjectUnderConstruction("built", level->transform());
         g->AddComponent<Marked>();
         scene().FinishConstruction(g);
       },
       true},
      {"a tracked component goes", [&] { scene().DestroyImmediate(ma); }, true},
      {"a branch with a tracked one is destroyed", [&] { scene().DestroyImmediate(b); }, true},
      {"the shot goes back to the pool", [&] { shot->transform()->SetParent(pool->transform()); }, true},
      {"the pool is switched on", [&] { pool->SetActive(true); }, false},
      {"a deferred destroy of the pool, flushed",
       [&] {
         // Takes cube and shot along, both back in the pool by now.
         scene().Destroy(pool);
         scene().FlushDestroyed();
       },
       true},
  };
  for (const Case& c : cases) {
    // Read afresh for each case, since only a difference across this one change counts, not its
    // size.
    const uint64_t before = scene().TrackedStamp();
    c.change();
    EXPECT_EQ(scene().TrackedStamp() != before, c.stampMoves) << c.what;
    ExpectSameAsFullSearch(c.what);
  }
  std::vector<Marked*> left;
  scene().FindTrackedObjectsOfType<Marked>(left, true);
  // Four were made (ma, deep's, shot's and this one); three went with ma, b and the pool.
  EXPECT_EQ(left.size(), 1u);  // the one built under construction
}

}  // namespace
