// Interface and tween costs per frame: 500 running tweens, and the demo
// screen laid out, routed and drawn with a coin counter relabelled every
// frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiSystem.h"

#include "CountingAllocator.h"

using namespace Engine;

namespace {

// Heap allocations per iteration of a steady-state loop.
template <class F> double AllocationsPer(benchmark::State& state, F&& frame) {
  // These frames run before the timed loop, so they count towards neither the time nor the
  // allocation figure.
  for (int i = 0; i < 120; ++i) frame();  // warm up: buffers reach their size
  long before = g_allocations.load();
  long iterations = 0;
  for (auto _ : state) {
    frame();
    ++iterations;
  }
  // An allocation that happens only now and then shows as a fraction: 5 in 1000 frames gives
  // 0.005. With no iterations the result is 0 rather than a division by zero.
  return iterations ? static_cast<double>(g_allocations.load() - before) / static_cast<double>(iterations) : 0.0;
}

RuntimeOptions Headless() {
  RuntimeOptions o;
  o.headless = true;
  o.fixedDt = 1.0f / 60.0f;
  o.dataDir = "/tmp/cubedrive-bench";
  return o;
}

void BM_FiveHundredTweens(benchmark::State& state) {
  Runtime rt(Headless());
  Tween::SetCapacity(500, 150);
  std::vector<Transform*> targets;
  for (int i = 0; i < 500; ++i) targets.push_back(rt.scene().CreateObject("T")->transform());
  // The tweens loop without end so that all 500 are still running after the 120 warm-up frames,
  // which already cover two simulated seconds.
  for (int i = 0; i < 500; ++i)
    Tween::Scale(targets[i], 2.0f, 1.0f)->SetEase(Ease::OutBack)->SetLoops(-1, LoopType::Yoyo);
  state.counters["allocs_per_frame"] = AllocationsPer(state, [&] { rt.Tick(1.0f / 60.0f); });
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_FiveHundredTweens);

// Starting and finishing tweens from a reserved pool.
void BM_StartAndCompleteTweens(benchmark::State& state) {
  Runtime rt(Headless());
  Tween::SetCapacity(500, 150);
  std::vector<Transform*> targets;
  for (int i = 0; i < 100; ++i) targets.push_back(rt.scene().CreateObject("T")->transform());
  state.counters["allocs_per_frame"] = AllocationsPer(state, [&] {
    // With zero duration each tween starts and completes around a single tick, so no more than one
    // batch of 100 is in flight. The callback puts the scale back to 1, which gives the next
    // frame's tween a real change to make.
    for (Transform* t : targets) Tween::Scale(t, 0.0f, 0.0f)->OnComplete([t] { t->SetLocalScale(Vec3(1)); });
    rt.Tick(1.0f / 60.0f);
  });
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_StartAndCompleteTweens);

void BM_DemoScreenFrame(benchmark::State& state) {
  Runtime rt(Headless());
  rt.LoadScene("UIDemo");
  Label* coins = rt.scene().Find("Canvas/Coins/Count")->GetComponent<Label>();
  char text[32];
  int n = 0;
  state.counters["allocs_per_frame"] = AllocationsPer(state, [&] {
    // The modulo binds before the addition, so the value runs from 100000 to 999999 and then
    // starts again at 100000. A text of constant length keeps string growth out of the allocation
    // count.
    std::snprintf(text, sizeof(text), "<b>%d</b>", 100000 + n++ % 900000);  // always six digits
    coins->SetText(text);
    rt.Tick(1.0f / 60.0f);
  });
  state.counters["graphics"] = static_cast<double>(UiSystem::Current()->drawnLastFrame());
}
BENCHMARK(BM_DemoScreenFrame);

}  // namespace

BENCHMARK_MAIN();
