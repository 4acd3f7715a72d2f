// Blocks under fire: 150 pooled blocks from the factory in front of the game
// camera, with the run's coin counter listening.
//
//   build/bench/bench_blocks        (null renderer: our code only)
//
// BM_HitFrame: every block takes one hit (a shown point knocked off, so the
// labels, the colour and the coin counter all change; the squash, the hit
// burst and the sound on those not squashing), then a tick. Allocations per
// frame are the "allocs" counter (the goal is none).
// BM_TenBlocksBreak: a frame in which 10 blocks break at once (about 940
// loose cubes from a warm pool) and the tick after it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/RixPool.h"
#include "core/Controllers.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockFactory.h"
#include "game/voxel/BlockSplitter.h"

#include "CountingAllocator.h"

using namespace Engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kBlocks = 150;
constexpr int kBreaking = 10;
constexpr int kPooled = 170;

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

const char* kScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 10.5, -7.5], "rotation": [48, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 160}]},
  {"name": "Pool", "components": [{"type": "RixPool", "templateDatas": [
    {"template": "voxel/LooseCube", "initPoolSize": 2500}, {"template": "blocks/Block", "initPoolSize": 170}]}]},
  {"name": "Cubes", "components": [{"type": "CubesCleaner"}]},
  {"name": "Difficulty", "components": [{"type": "Difficulty", "_settings": "DifficultySettings"}]},
  {"name": "Data", "components": [{"type": "DataManager",
    "_currencySOs": ["CurrencyCoin", "CurrencyTotalCoins", "CurrencyBestScore"],
    "_upgradeSOs": ["UpgradeFireRate", "UpgradeDamage"]}]},
  {"name": "BlockFactory", "components": [{"type": "BlockFactory",
    "_colorBlockPresets": ["ColorPresetGreen", "ColorPresetOrange", "ColorPresetRed", "ColorPresetPurple"],
    "_blockTemplate": "blocks/Block"}]},
  {"name": "Track", "layer": "Track", "position": [0, -0.1, 20], "scale": [7.2, 0.2, 80],
   "components": [{"type": "BoxCollider"}]},
  {"name": "Rows"}
]})";

struct BlockScene {
  std::unique_ptr<Runtime> rt;
  Transform* rows = nullptr;
  Transform* cubes = nullptr;
  std::vector<Game::Block3D*> blocks;
  std::vector<GameObject*> scratch;

  BlockScene() {
    RuntimeOptions o;
    o.headless = true;
    o.fixedDt = kDt;
    o.dataDir = "/tmp/cubedrive-bench-blocks";
    o.seeded = true;
    o.seed = 7;
    rt = std::make_unique<Runtime>(o);
    LoadSceneText(rt->scene(), kScene, "bench_blocks scene");
    rows = rt->scene().Find("Rows")->transform();
    cubes = rt->scene().Find("Cubes")->transform();
    BlockSplitter::FallbackCubesParent = cubes;
    rt->Tick(kDt);
    blocks.resize(kBlocks);
    for (int i = 0; i < kBlocks; ++i) Spawn(i, 1e6f);
    scratch.reserve(4096);
    // Warm every buffer once: a round of hits, then rounds of breaks until
    // every pooled block has burst once (its splitter keeps the record
    // buffers of its first burst), with the clear-up after each.
    HitAll();
    rt->Tick(kDt);
    for (int round = 0; round < 2 * (kPooled / kBreaking); ++round) {
      BreakTen();
      rt->Tick(kDt);
      Recover();
    }
  }
  ~BlockScene() {
    BlockSplitter::FallbackCubesParent.Reset();
    rt.reset();
  }

  // Ten rows of 15 across a 7-unit track, 6 to 24 units ahead of the camera.
  void Spawn(int i, float hp) {
    const Vec3 at(-3.15f + static_cast<float>(i % 15) * 0.45f, 0, 6 + static_cast<float>(i / 15) * 2.0f);
    Game::Block3D* b = BaseCore::Controllers::BlockFactory->GetPooledBlock(at, rows);
    b->Initialize(hp);
    blocks[static_cast<size_t>(i)] = b;
  }
  void HitAll() {
    for (Game::Block3D* b : blocks) b->ApplyDamage(1, false, b->transform()->position() + Vec3(0, 0.5f, -0.5f));
  }
  void BreakTen() {
    for (int i = 0; i < kBreaking; ++i) {
      Game::Block3D* b = blocks[static_cast<size_t>(i * 13)];
      b->ApplyDamage(1e9f, false, b->transform()->position() + Vec3(0, 0.5f, -0.5f));
    }
  }
  // The broken blocks back from the pool, every loose cube returned.
  void Recover() {
    for (int i = 0; i < 70; ++i) rt->Tick(kDt);
    for (int i = 0; i < kBreaking; ++i) Spawn(i * 13, 1e6f);
    scratch.clear();
    for (Transform* child : cubes->children()) scratch.push_back(child->gameObject());
    for (GameObject* cube : scratch) SimplePool::RixPool::ReturnObject(cube);
    rt->Tick(kDt);
  }
};

void BM_HitFrame(benchmark::State& state) {
  BlockScene s;
  long allocs = 0, frames = 0;
  for (auto _ : state) {
    const long a0 = g_allocations.load();
    s.HitAll();
    s.rt->Tick(kDt);
    allocs += g_allocations.load() - a0;
    ++frames;
  }
  state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(std::max(1L, frames));
  state.counters["blocks"] = Game::Block3D::LiveCount();
}
BENCHMARK(BM_HitFrame)->Unit(benchmark::kMillisecond);

void BM_TenBlocksBreak(benchmark::State& state) {
  BlockScene s;
  long allocs = 0, n = 0, cubes = 0;
  for (auto _ : state) {
    const long a0 = g_allocations.load();
    const auto t0 = Clock::now();
    s.BreakTen();
    s.rt->Tick(kDt);
    state.SetIterationTime(MsSince(t0) / 1000.0);
    allocs += g_allocations.load() - a0;
    cubes += s.cubes->childCount();
    ++n;
    state.PauseTiming();
    s.Recover();
    state.ResumeTiming();
  }
  state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(std::max(1L, n));
  state.counters["cubes"] = static_cast<double>(cubes) / static_cast<double>(std::max(1L, n));
}
BENCHMARK(BM_TenBlocksBreak)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
