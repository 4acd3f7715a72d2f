// The voxel burst under load: 40 blocks of 125 cube records burst in one
// frame with spawn probability 0.75 (about 3 700 loose cubes from a warm
// pool), then the frames that follow while the cubes fly, land on the track
// and settle. Each frame is a whole runtime tick (physics, cleaner, render)
// plus glFinish when there is a GL renderer.
//
//   SDL_VIDEODRIVER=offscreen build/bench/bench_voxel
//
// Without GL (no display, no offscreen driver) it runs on the null renderer
// and says so in the "gl" counter and on stderr.
//
// BM_BurstFrame times the burst frame (the 40 Split calls and the tick after
// them; split_ms is the calls alone) and counts the heap allocations in it: operator new (our code and
// the standard library) and Bullet's own aligned allocations separately.
// BM_FramesAfterBurst times each of the 300 frames after a burst; the mean is
// Google Benchmark's time, p99 and allocations per frame are counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/RixPool.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "game/voxel/BlockBuilder.h"
#include "game/voxel/BlockSplitter.h"

#include "CountingAllocator.h"

using namespace Engine;

// Bullet's memory comes from the engine's Bullet heap, which counts the
// blocks it takes from the system (bullet_allocs) and the blocks Bullet asks
// of it (bullet_requests, served from its free lists once warm).
namespace {
long BulletSystemBlocks() { return static_cast<long>(BulletMemory::Read().systemAllocations); }
long BulletRequests() { return static_cast<long>(BulletMemory::Read().requests); }
}  // namespace

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kBlocks = 40;
constexpr int kFramesAfter = 300;
constexpr float kSpawnProb = 0.75f;

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// A stretch of track with walls, five rows of eight blocks ahead of the
// camera, the pool warmed with more loose cubes than one burst takes, and
// the cubes' parent with its cleaner, as in a level.
std::string SceneJson() {
  std::string s = R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [0, 7.5, -8.5], "rotation": [32, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 120}]},
    {"name": "Sun", "rotation": [50, 40, 0], "components": [{"type": "Light"}]},
    {"name": "Pool", "components": [{"type": "RixPool", "templateDatas": [{"template": "voxel/LooseCube", "initPoolSize": 5000}]}]},
    {"name": "Cubes", "components": [{"type": "CubesCleaner"}, {"type": "CubesBudget"}]},
    {"name": "Track", "layer": "Track", "position": [0, -0.1, 40], "scale": [7, 0.2, 120],
     "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "Track"}, {"type": "BoxCollider"}]},
    {"name": "WallLeft", "layer": "Walls", "position": [-3.65, 0.4, 40], "scale": [0.3, 1, 120],
     "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "TrackEdge"}, {"type": "BoxCollider"}]},
    {"name": "WallRight", "layer": "Walls", "position": [3.65, 0.4, 40], "scale": [0.3, 1, 120],
     "components": [{"type": "MeshRenderer", "mesh": "Cube", "material": "TrackEdge"}, {"type": "BoxCollider"}]})";
  for (int i = 0; i < kBlocks; ++i) {
    const float x = -2.8f + static_cast<float>(i % 8) * 0.8f;
    const float z = 2.0f + static_cast<float>(i / 8) * 1.5f;
    s += ",\n    {\"name\": \"Block" + std::to_string(i) + "\", \"position\": [" + std::to_string(x) + ", 0, " +
         std::to_string(z) +
         "], \"components\": [{\"type\": \"BlockBuilder\"},"
         " {\"type\": \"BlockSplitter\", \"_cubeTemplate\": \"voxel/LooseCube\"}]}";
  }
  s += "]}";
  return s;
}

struct VoxelScene {
  std::unique_ptr<Runtime> rt;
  Renderer* renderer = nullptr;
  bool gl = false;
  Transform* cubes = nullptr;
  std::vector<BlockSplitter*> splitters;
  std::vector<GameObject*> scratch;

  VoxelScene() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RuntimeOptions o;
    o.fixedDt = kDt;
    o.dataDir = "/tmp/cubedrive-bench";
    o.seeded = true;
    o.seed = 42;
    rt = std::make_unique<Runtime>(o);
    renderer = rt->GetModule<Renderer>();
    gl = renderer && !renderer->isNull();
    std::fprintf(stderr, "bench_voxel: %s renderer\n", gl ? "GL (offscreen)" : "null (no GL)");
    LoadSceneText(rt->scene(), SceneJson(), "bench_voxel scene");
    cubes = rt->scene().Find("Cubes")->transform();
    BlockSplitter::FallbackCubesParent = cubes;
    for (int i = 0; i < kBlocks; ++i) {
      GameObject* block = rt->scene().Find("Block" + std::to_string(i));
      block->GetComponent<BlockBuilder>()->InitCount(125, nullptr);
      splitters.push_back(block->GetComponent<BlockSplitter>());
    }
    scratch.reserve(8192);
    Frame();  // first-frame uploads
    // One full burst (every record) and clear-up beforehand, so the
    // measured bursts find every buffer (pool queues, renderer lists,
    // physics arrays) at or above the size they need.
    Burst(1.0f);
    for (int i = 0; i < 60; ++i) Frame();
    Clear();
  }
  ~VoxelScene() {
    BlockSplitter::FallbackCubesParent.Reset();
    rt.reset();
  }

  void Frame() {
    rt->Tick(kDt);
    if (renderer) renderer->Finish();
  }
  // Each block bursts from just in front of its base, as when shot.
  void Burst(float spawnProb = kSpawnProb) {
    const Color colors[] = {{1, 0.35f, 0.37f},    {1, 0.79f, 0.23f}, {0.54f, 0.79f, 0.15f}, {0.1f, 0.51f, 0.77f},
                            {0.42f, 0.3f, 0.58f}, {1, 0.57f, 0.3f},  {0.32f, 0.82f, 0.86f}};
    for (size_t i = 0; i < splitters.size(); ++i) {
      const Vec3 p = splitters[i]->transform()->position() + Vec3(0, 0.2f, -0.5f);
      splitters[i]->Split(p, 1.25f, 2.0f, colors[i % 7], spawnProb);
    }
  }
  // Every loose cube back to the pool, as the level reload does, and one
  // frame for physics to take them out of the world.
  void Clear() {
    scratch.clear();
    for (Transform* child : cubes->children()) scratch.push_back(child->gameObject());
    for (GameObject* cube : scratch) SimplePool::RixPool::ReturnObject(cube);
    Frame();
  }
  int LooseCubes() const { return static_cast<int>(cubes->children().size()); }
};

void BM_BurstFrame(benchmark::State& state) {
  VoxelScene v;
  long allocs = 0, bulletAllocs = 0, bulletRequests = 0, cubes = 0, bursts = 0;
  double splitMs = 0;
  for (auto _ : state) {
    const long a0 = g_allocations.load(), b0 = BulletSystemBlocks(), r0 = BulletRequests();
    const auto t0 = Clock::now();
    v.Burst();
    splitMs += MsSince(t0);
    v.Frame();
    state.SetIterationTime(MsSince(t0) / 1000.0);
    allocs += g_allocations.load() - a0;
    bulletAllocs += BulletSystemBlocks() - b0;
    bulletRequests += BulletRequests() - r0;
    cubes += v.LooseCubes();
    ++bursts;
    state.PauseTiming();
    for (int i = 0; i < 30; ++i) v.Frame();
    v.Clear();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(std::max(1L, bursts));
  state.counters["cubes"] = static_cast<double>(cubes) / n;
  state.counters["split_ms"] = splitMs / n;  // the Split calls alone, before the tick
  state.counters["allocs"] = static_cast<double>(allocs) / n;
  state.counters["bullet_allocs"] = static_cast<double>(bulletAllocs) / n;
  state.counters["bullet_requests"] = static_cast<double>(bulletRequests) / n;
  state.counters["gl"] = v.gl ? 1 : 0;
}
BENCHMARK(BM_BurstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FramesAfterBurst(benchmark::State& state) {
  VoxelScene v;
  std::vector<double> times;
  times.reserve(4096);
  long allocs = 0, bulletAllocs = 0;
  // Flight (the first second) against the rest, when cubes lie and sleep.
  double flightMs = 0, restMs = 0;
  long flightFrames = 0, restFrames = 0, awakeAfterFlight = 0, awakeAtEnd = 0;
  int frame = kFramesAfter;
  for (auto _ : state) {
    if (frame == kFramesAfter) {
      state.PauseTiming();
      v.Clear();
      v.Burst();
      v.Frame();
      frame = 0;
      state.ResumeTiming();
    }
    const long a0 = g_allocations.load(), b0 = BulletSystemBlocks();
    const auto t0 = Clock::now();
    v.Frame();
    const double ms = MsSince(t0);
    allocs += g_allocations.load() - a0;
    bulletAllocs += BulletSystemBlocks() - b0;
    state.SetIterationTime(ms / 1000.0);
    times.push_back(ms);
    ++frame;
    if (frame <= 60) flightMs += ms, ++flightFrames;
    else restMs += ms, ++restFrames;
    if (frame == 60) awakeAfterFlight += PhysicsWorld::Current()->activeBodyCount();
    if (frame == kFramesAfter) awakeAtEnd += PhysicsWorld::Current()->activeBodyCount();
  }
  const double bursts = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations() / kFramesAfter));
  state.counters["flight_ms"] = flightFrames ? flightMs / static_cast<double>(flightFrames) : 0;
  state.counters["rest_ms"] = restFrames ? restMs / static_cast<double>(restFrames) : 0;
  state.counters["awake_1s"] = static_cast<double>(awakeAfterFlight) / bursts;
  state.counters["awake_5s"] = static_cast<double>(awakeAtEnd) / bursts;
  std::sort(times.begin(), times.end());
  const double n = static_cast<double>(std::max<size_t>(1, times.size()));
  state.counters["p99_ms"] = times.empty() ? 0 : times[std::min(times.size() - 1, times.size() * 99 / 100)];
  state.counters["max_ms"] = times.empty() ? 0 : times.back();
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / n;
  state.counters["bullet_allocs_per_frame"] = static_cast<double>(bulletAllocs) / n;
  state.counters["cubes_left"] = v.LooseCubes();
  state.counters["gl"] = v.gl ? 1 : 0;
}
// Two whole bursts of 300 frames each.
BENCHMARK(BM_FramesAfterBurst)->Iterations(2 * kFramesAfter)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
