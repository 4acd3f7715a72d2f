// The game's interface per frame: the whole canvas (menu, play, lose, win,
// ads notice, fade screen) with the play panel up, its coin counter counting
// on every frame and its springy pause button running. Reports heap
// allocations per frame (the goal is none) and the graphics drawn.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/Controllers.h"
#include "core/Events.h"
#include "data/CurrencySO.h"
#include "engine/Assets.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/ui/UiSystem.h"
#include "ui/FadeScreen.h"

#include "CountingAllocator.h"

using namespace Engine;

namespace {

void BM_PlayPanelFrame(benchmark::State& state) {
  RuntimeOptions o;
  o.headless = true;
  o.fixedDt = 1.0f / 60.0f;
  o.dataDir = "/tmp/cubedrive-bench";
  Runtime rt(o);
  LoadSceneText(rt.scene(), R"({"objects": [{"template": "ui/MainCanvas", "name": "Canvas"}]})", "bench scene");
  auto* coins = Assets::GetConfig<Data::CurrencySO>("CurrencyCoin");
  // As in a run: the level is built (the cover fades out) and play starts.
  FadeScreen* fade = BaseCore::Controllers::FadeScreen.Get();
  fade->StartSequence(fade->FadeOut(0.1f));
  BaseCore::Events::GameStarted();
  auto step = [&] {
    coins->AddCoins(7, Data::CoinChange::Notify);  // blocks pay coins every frame
    rt.Tick(1.0f / 60.0f);
  };
  for (int i = 0; i < 240; ++i) step();  // warm up: buffers and pools reach their size
  const long before = g_allocations.load();
  long iterations = 0;
  for (auto _ : state) {
    step();
    ++iterations;
  }
  state.counters["allocs_per_frame"] =
      iterations ? static_cast<double>(g_allocations.load() - before) / static_cast<double>(iterations) : 0.0;
  state.counters["graphics"] = static_cast<double>(UiSystem::Current()->drawnLastFrame());
  BaseCore::Events::ResetForTests();
  BaseCore::Controllers::ResetForTests();
}
BENCHMARK(BM_PlayPanelFrame);

}  // namespace

BENCHMARK_MAIN();
