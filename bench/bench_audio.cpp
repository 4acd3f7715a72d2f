// Sound request costs: a busy run asks for dozens of hit sounds a second,
// most of them dropped by the cool-down, and a few reach the mixer.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Settings.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "services/SoundProvider.h"

#include "CountingAllocator.h"

using namespace Engine;

namespace {

const char* kScene = R"({"objects": [
  {"name": "Sound", "components": [
     {"type": "AudioSource", "spatialBlend": 1},
     {"type": "SoundProvider", "_audioSource2D": "Sound/Flat", "_audioSource3D": "Sound",
      "_audioClips": ["Ball", "BallHit", "BlockCrash", "Laser", "TankDie"]}],
   "children": [{"name": "Flat", "components": [{"type": "AudioSource"}]}]}]})";

struct Setup {
  explicit Setup(bool device) {
    RuntimeOptions o;
    o.headless = true;
    o.fixedDt = 1.0f / 60.0f;
    o.dataDir = "/tmp/cubedrive-bench";
    runtime = std::make_unique<Runtime>(o);
    BaseCore::App::Init(nullptr, nullptr, &settings, nullptr);
    if (device) {
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      Audio::OpenDevice();
    }
    LoadSceneText(runtime->scene(), kScene, "bench scene");
    runtime->Tick(1.0f / 60.0f);
    provider = BaseCore::Controllers::SoundProvider.Get();
  }
  ~Setup() {
    Audio::CloseDevice();
    BaseCore::App::ResetForTests();
    BaseCore::Controllers::ResetForTests();
  }
  BaseCore::Settings settings;
  std::unique_ptr<Runtime> runtime;
  SoundProvider* provider = nullptr;
};

// A request that the clip's cool-down drops (the common case).
void BM_PlaySound2D_CoolingDown(benchmark::State& state) {
  Setup s(false);
  s.provider->PlaySound2D(SoundClip::BallHit, 0.25f);
  long before = g_allocations;
  for (auto _ : state) s.provider->PlaySound2D(SoundClip::BallHit, 0.25f);
  state.counters["allocs"] = static_cast<double>(g_allocations - before);
}
BENCHMARK(BM_PlaySound2D_CoolingDown);

// A request that starts a one-shot on the mixer (dummy driver): the time is
// advanced past the cool-down before each one.
void BM_PlaySound2D_StartsAChannel(benchmark::State& state) {
  Setup s(true);
  s.provider->PlaySound2D(SoundClip::BallHit, 0.25f);  // the mixer's copy of the clip
  long before = g_allocations;
  for (auto _ : state) {
    s.provider->_canPlayTime[1] = 0;
    s.provider->PlaySound2D(SoundClip::BallHit, 0.25f);
  }
  state.counters["allocs"] = static_cast<double>(g_allocations - before);
}
BENCHMARK(BM_PlaySound2D_StartsAChannel);

}  // namespace

BENCHMARK_MAIN();
