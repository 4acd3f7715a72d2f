// The allocation counter: counts operator new while on, and the runtime's
// per-frame figures with --count-allocs.
#include <gtest/gtest.h>

#include <cstdio>

#include <memory>
#include <vector>

#include "TestContext.h"
#include "engine/AllocCounter.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

using namespace Engine;

namespace {

// Keeps the optimiser from pairing a new with its delete and dropping both.
template <class T> void Escape(T* p) { asm volatile("" : : "g"(p) : "memory"); }

// Makes `perFrame` heap allocations in every Update.
class Allocates : public Component {
 public:
  int perFrame = 0;
  void Update() override {
    for (int i = 0; i < perFrame; ++i) kept.push_back(std::make_unique<int>(i));
    if (kept.size() > 64) kept.clear();
  }
  std::vector<std::unique_ptr<int>> kept;
};

TEST(AllocCounter, CountsOnlyWhileOn) {
  AllocCounter::SetEnabled(false);
  const int64_t before = AllocCounter::Count();
  int* off = new int(1);
  Escape(off);
  delete off;
  EXPECT_EQ(AllocCounter::Count(), before);

  AllocCounter::SetEnabled(true);
  const int64_t on = AllocCounter::Count();
  auto* a = new int(2);
  auto* b = new int[8];
  std::vector<int> v(100);  // the array and library forms go through the same counter
  Escape(a);
  Escape(b);
  Escape(v.data());
  delete a;
  delete[] b;
  EXPECT_EQ(AllocCounter::Count() - on, 3);
  AllocCounter::SetEnabled(false);
}

TEST(AllocCounter, RuntimeRecordsEachFrame) {
  RuntimeOptions options;
  options.countAllocs = true;
  options.frames = 40;
  options.fixedDt = 1.0f / 60.0f;
  TestKit::TestContext ctx(1.0f / 60.0f, options);
  GameObject* noisy = ctx.scene().CreateObject("Noisy");
  Allocates* alloc = noisy->AddComponent<Allocates>();
  alloc->kept.reserve(128);
  ctx.runtime().Run();
  AllocCounter::SetEnabled(false);

  const std::vector<uint32_t>& frames = ctx.runtime().frameAllocations();
  ASSERT_EQ(frames.size(), 40u);
  // The bare frame loop allocates nothing once running: steady frames read 0.
  for (size_t i = 5; i < 20; ++i) EXPECT_EQ(frames[i], 0u) << "frame " << i + 1;

  options.frames = 10;
  TestKit::TestContext ctx2(1.0f / 60.0f, options);
  Allocates* a2 = ctx2.scene().CreateObject("Noisy")->AddComponent<Allocates>();
  a2->kept.reserve(128);
  a2->perFrame = 3;
  ctx2.runtime().Run();
  AllocCounter::SetEnabled(false);
  const std::vector<uint32_t>& counted = ctx2.runtime().frameAllocations();
  ASSERT_EQ(counted.size(), 10u);
  for (size_t i = 2; i < counted.size(); ++i) EXPECT_EQ(counted[i], 3u) << "frame " << i + 1;
}

}  // namespace

namespace {
class Small : public Component {
 public:
  int value = 7;
};
class Large : public Component {
 public:
  char payload[512] = {};
};
}  // namespace

// Scene objects and components take the memory of destroyed ones of the
// same size (the blocks of a second round are those of the first), and a
// block is never handed to an object of another size (which would overrun
// it). Sanitizer builds keep the lists too, so they run what Release runs.
TEST(AllocCounter, DestroyedObjectsLeaveTheirMemoryToTheNextOfTheirSize) {
  TestKit::TestContext ctx(1.0f / 60.0f);
  auto round = [&] {
    GameObject* go = ctx.scene().CreateObject("Pooled");
    Small* small = go->AddComponent<Small>();
    Large* large = go->AddComponent<Large>();
    EXPECT_EQ(small->value, 7);  // constructed afresh, whatever the block held
    small->value = 99;
    const void* at[2] = {small, large};
    ctx.scene().DestroyImmediate(go);
    return std::vector<const void*>{at[0], at[1]};
  };
  const std::vector<const void*> first = round();
  const size_t parked = Object::ParkedBlocks();
  GameObject* go = ctx.scene().CreateObject("Reuser");
  Small* small = go->AddComponent<Small>();
  Large* large = go->AddComponent<Large>();
  EXPECT_EQ(small->value, 7);
  EXPECT_NE(static_cast<const void*>(large), first[0]);
  EXPECT_NE(static_cast<const void*>(small), first[1]);
  EXPECT_EQ(small, first[0]);
  EXPECT_EQ(large, first[1]);
  // the object, its transform, two components and the list holding them
  EXPECT_EQ(Object::ParkedBlocks(), parked - 5);
}

#if defined(__SANITIZE_ADDRESS__)
// A parked block is poisoned: a component read through a pointer kept past
// its object's destruction is reported there, before another object takes
// the block and the read goes unseen.
TEST(AllocCounter, AReadOfADestroyedObjectsParkedMemoryIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TestKit::TestContext ctx(1.0f / 60.0f);
        GameObject* go = ctx.scene().CreateObject("Gone");
        Small* small = go->AddComponent<Small>();
        ctx.scene().DestroyImmediate(go);
        std::printf("%d\n", small->value);
      },
      "use-after-poison");
}
#endif
