// The track filling itself, on a bare scene with warm pools.
//
//   build/bench/bench_track        (null renderer: our code only)
//
// BM_LayPreset: a preset of three lines (Line, Chess_3, Line: 13 blocks) laid
// by the spawner, one block a frame; the time is that of the frames in
// which the preset is being laid, the "allocs" counter the heap allocations
// of the whole laying (the goal is none), "frames" how many frames it took.
// The vehicle stands at the spawn point, so the lines of the preset before
// go back to the pool on the way.
// BM_LayPresetBesideHazards: the same rows 5 units apart, with a spike bar
// every 20 units against either wall in turn, so that every preset is laid
// near one: its layouts are checked for a way through (TrackWay) first.
// BM_ConveyorMoving: one frame of a conveyor with 10 cells moving (a cell
// leaving and a fresh cell and block entering about once a second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "common/RixPool.h"
#include "core/BlockLineType.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "game/blocks/BlockLinePresetSO.h"
#include "game/blocks/BlockSpawner.h"
#include "game/blocks/Conveyor.h"
#include "game/voxel/BlockSplitter.h"

#include "CountingAllocator.h"

using namespace Engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

const char* kScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 10.5, -7.5], "rotation": [48, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 160}]},
  {"name": "Pool", "components": [{"type": "RixPool", "templateDatas": [
    {"template": "voxel/LooseCube", "initPoolSize": 100}, {"template": "blocks/Block", "initPoolSize": 80},
    {"template": "track/Line", "initPoolSize": 8}, {"template": "track/Chess2", "initPoolSize": 4},
    {"template": "track/Chess3", "initPoolSize": 4}, {"template": "track/Conveyor", "initPoolSize": 2},
    {"template": "track/ConveyorCell", "initPoolSize": 16}]}]},
  {"name": "Cubes"},
  {"name": "Difficulty", "components": [{"type": "Difficulty", "_settings": "DifficultySettings"}]},
  {"name": "Data", "components": [{"type": "DataManager",
    "_currencySOs": ["CurrencyCoin", "CurrencyTotalCoins", "CurrencyBestScore"],
    "_upgradeSOs": ["UpgradeFireRate", "UpgradeDamage"]}]},
  {"name": "BlockFactory", "components": [{"type": "BlockFactory",
    "_colorBlockPresets": ["ColorPresetGreen", "ColorPresetOrange", "ColorPresetRed", "ColorPresetPurple"],
    "_blockTemplate": "blocks/Block"}]},
  {"name": "Vehicle"},
  {"name": "From"}, {"name": "To", "position": [0, 0, 1000000]}, {"name": "Lines"}
]})";

struct TrackScene {
  std::unique_ptr<Runtime> rt;
  Transform* vehicle = nullptr;
  Game::BlockSpawner* spawner = nullptr;
  Game::BlockLinePresetSO preset;

  // `hazards`: spike bars placed in the spawner's level, 20 units apart.
  explicit TrackScene(int hazards = 0) {
    RuntimeOptions o;
    o.headless = true;
    o.fixedDt = kDt;
    o.dataDir = "/tmp/cubedrive-bench-track";
    o.seeded = true;
    o.seed = 7;
    rt = std::make_unique<Runtime>(o);
    LoadSceneText(rt->scene(), kScene, "bench_track scene");
    BlockSplitter::FallbackCubesParent = rt->scene().Find("Cubes")->transform();
    vehicle = rt->scene().Find("Vehicle")->transform();
    preset.SetName("ThreeLines");
    using K = BaseCore::BlockLineType;
    preset._lines = {K::Line, K::Chess_3, K::Line};
    // Rows one unit apart leave no way through, which only a check beside
    // a hazard would notice: there the rows stand 5 apart, as in the game.
    if (hazards > 0)
      preset._lines = {K::Line,  K::Empty, K::Empty, K::Empty, K::Empty, K::Chess_3,
                       K::Empty, K::Empty, K::Empty, K::Empty, K::Line};
    preset._startProb = preset._endProb = 1;
    GameObject* go = rt->scene().CreateObject("Spawner");
    go->SetActive(false);
    spawner = go->AddComponent<Game::BlockSpawner>();
    spawner->_startPoint = rt->scene().Find("From")->transform();
    spawner->_endPoint = rt->scene().Find("To")->transform();
    spawner->_blocksParent = rt->scene().Find("Lines")->transform();
    spawner->_vehicle = vehicle;
    spawner->_spawnDistance = 1;
    spawner->_recycleBehind = 4;
    for (const char* name : {"track/Line", "track/Chess2", "track/Chess3", "track/Conveyor"})
      spawner->_blockLineTemplates.emplace_back(Assets::GetTemplate(name));
    spawner->_blockLinePresets.push_back(&preset);
    for (int i = 0; i < hazards; ++i) {
      const float x = i % 2 == 0 ? 2.2f : -2.2f;
      Instantiate(TemplateRef(Assets::GetTemplate("obstacles/SpikeBarShort")), Vec3(x, 0, 15.0f + 20.0f * i),
                  Identity(), go->transform());
    }
    go->SetActive(true);
    rt->Tick(kDt);
    spawner->Initiation();
    for (int i = 0; i < 40; ++i) LayOne(nullptr, nullptr);  // every pool and buffer warm
  }
  ~TrackScene() {
    BlockSplitter::FallbackCubesParent.Reset();
    rt.reset();
  }

  // Moves the vehicle to the spawn point and ticks until the next preset is
  // laid; the seconds and frames of the laying itself are added up.
  void LayOne(double* seconds, int* frames) {
    vehicle->SetPosition(spawner->NextPoint());
    const int before = spawner->PresetsLaid();
    for (int guard = 0; guard < 200 && spawner->PresetsLaid() == before; ++guard) {
      const bool laying = spawner->IsSpawningPreset();
      const auto t0 = Clock::now();
      rt->Tick(kDt);
      if (laying || spawner->IsSpawningPreset() || spawner->PresetsLaid() != before) {
        if (seconds) *seconds += SecondsSince(t0);
        if (frames) ++*frames;
      }
    }
  }
};

void LayPresets(benchmark::State& state, int hazards) {
  TrackScene s(hazards);
  long allocs = 0, n = 0, frames = 0;
  for (auto _ : state) {
    double seconds = 0;
    int f = 0;
    const long a0 = g_allocations.load();
    s.LayOne(&seconds, &f);
    allocs += g_allocations.load() - a0;
    frames += f;
    ++n;
    state.SetIterationTime(seconds);
  }
  state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(std::max(1L, n));
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(std::max(1L, n));
}
void BM_LayPreset(benchmark::State& state) { LayPresets(state, 0); }
BENCHMARK(BM_LayPreset)->UseManualTime()->Unit(benchmark::kMillisecond);
// 1500 presets of 15.5 to 18 units: the bars reach past the last one.
void BM_LayPresetBesideHazards(benchmark::State& state) { LayPresets(state, 1400); }
BENCHMARK(BM_LayPresetBesideHazards)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1500);

void BM_ConveyorMoving(benchmark::State& state) {
  TrackScene s;
  s.spawner->StopSpawn();
  GameObject* go = SimplePool::RixPool::GetObject(TemplateRef(Assets::GetTemplate("track/Conveyor")), Vec3(0, 0, 500),
                                                  Identity(), nullptr);
  go->SetActive(true);
  auto* belt = go->GetComponent<Game::Conveyor>();
  belt->_startPoint->SetLocalPosition(Vec3(-5.25f, 0, 0));
  belt->_endPoint->SetLocalPosition(Vec3(5.25f, 0, 0));
  belt->_step = 1;
  belt->_speed = 2;
  belt->_vehicle = s.vehicle;
  s.vehicle->SetPosition(Vec3(0, 0, 490));        // before the belt: it runs
  for (int i = 0; i < 600; ++i) s.rt->Tick(kDt);  // filled, and every cell has left once
  long allocs = 0, n = 0;
  for (auto _ : state) {
    const long a0 = g_allocations.load();
    s.rt->Tick(kDt);
    allocs += g_allocations.load() - a0;
    ++n;
  }
  state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(std::max(1L, n));
  state.counters["cells"] = static_cast<double>(belt->LineCells().size());
}
BENCHMARK(BM_ConveyorMoving)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
