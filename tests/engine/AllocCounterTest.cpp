// The allocation counter: counts operator new while on, and the runtime's
// per-frame figures with --count-allocs.
#include <gtest/gtest.h>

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
