// The combat loop under load: N live bullets from the scene's pool sweeping
// every frame against 150 blocks and the two ricochet walls, with the hits
// that brings; whatever dies is fired again at once, so N stays live.
//
//   build/bench/bench_combat        (null renderer: our code and the line casts)
//
// BM_Combat/N: one frame (the refill shots, every bullet's move and two
// sweeps, the hits on blocks, the tick). Counters: "allocs" per frame (the
// goal is none), "hits" per frame (bullets ended by a block, a wall or the
// destructor), "live" bullets.
// BM_SweepCastsOnly/N: just the two line casts of each of N live bullets
// (the physics library's share of a frame); BM_Combat minus this is the cost
// of our own code.
// BM_TenBlocksBreakUnderFire: 500 bullets in flight and 10 blocks breaking
// in the same frame (about 940 loose cubes from a warm pool).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/RixPool.h"
#include "core/Controllers.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockFactory.h"
#include "game/play/GameController.h"
#include "game/shooting/Bullet.h"
#include "game/voxel/BlockSplitter.h"

#include "CountingAllocator.h"

using namespace Engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kBlocks = 150;
constexpr int kBreaking = 10;

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

const char* kScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 10.5, -7.5], "rotation": [48, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 160}]},
  {"name": "Pool", "components": [{"type": "RixPool", "templateDatas": [
    {"template": "voxel/LooseCube", "initPoolSize": 2500}, {"template": "blocks/Block", "initPoolSize": 170},
    {"template": "shooting/BulletFront", "initPoolSize": 2200}]}]},
  {"name": "Cubes", "components": [{"type": "CubesCleaner"}]},
  {"name": "Difficulty", "components": [{"type": "Difficulty", "_settings": "DifficultySettings"}]},
  {"name": "Data", "components": [{"type": "DataManager",
    "_currencySOs": ["CurrencyCoin", "CurrencyTotalCoins", "CurrencyBestScore"],
    "_upgradeSOs": ["UpgradeFireRate", "UpgradeDamage"]}]},
  {"name": "BlockFactory", "components": [{"type": "BlockFactory",
    "_colorBlockPresets": ["ColorPresetGreen", "ColorPresetOrange", "ColorPresetRed", "ColorPresetPurple"],
    "_blockTemplate": "blocks/Block"}]},
  {"name": "Game", "components": [{"type": "GameController"}]},
  {"name": "Bullets", "components": [{"type": "BulletsController"}]},
  {"name": "Track", "layer": "Track", "position": [0, -0.1, 20], "scale": [7.2, 0.2, 80],
   "components": [{"type": "BoxCollider"}]},
  {"name": "BoundLeft", "layer": "Bounds", "position": [-3.75, 1, 20],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.5, 4, 80]}, {"type": "RecochetBound", "_vectorCollision": "left"}]},
  {"name": "BoundRight", "layer": "Bounds", "position": [3.75, 1, 20],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.5, 4, 80]}, {"type": "RecochetBound", "_vectorCollision": "right"}]},
  {"name": "End", "position": [0, 0, 40], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [40, 20, 2]}, {"type": "Destructor"}]},
  {"name": "Rows"}
]})";

struct CombatScene {
  std::unique_ptr<Runtime> rt;
  Transform* rows = nullptr;
  Transform* cubes = nullptr;
  Game::BulletsController* bullets = nullptr;
  TemplateRef bullet;
  std::vector<Game::Block3D*> blocks;
  std::vector<GameObject*> scratch;
  uint32_t seed = 12345;

  CombatScene() {
    RuntimeOptions o;
    o.headless = true;
    o.fixedDt = kDt;
    o.dataDir = "/tmp/cubedrive-bench-combat";
    o.seeded = true;
    o.seed = 7;
    rt = std::make_unique<Runtime>(o);
    LoadSceneText(rt->scene(), kScene, "bench_combat scene");
    rows = rt->scene().Find("Rows")->transform();
    cubes = rt->scene().Find("Cubes")->transform();
    BlockSplitter::FallbackCubesParent = cubes;
    bullets = rt->scene().Find("Bullets")->GetComponent<Game::BulletsController>();
    BaseCore::Controllers::Bullets = bullets;
    BaseCore::Controllers::Game = rt->scene().Find("Game")->GetComponent<Game::GameController>();
    BaseCore::Controllers::Game->SetIsGameStarted(true);
    bullet = TemplateRef(Assets::GetTemplate("shooting/BulletFront"));
    rt->Tick(kDt);
    blocks.resize(kBlocks);
    for (int i = 0; i < kBlocks; ++i) Spawn(i, 1e9f);
    scratch.reserve(4096);
  }
  ~CombatScene() {
    BlockSplitter::FallbackCubesParent.Reset();
    BaseCore::Controllers::ResetForTests();
    rt.reset();
  }

  float Uniform(float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  }
  // Rows of 15 across the track, 6 to 24 units ahead; gaps between the
  // columns let some bullets through to the walls and the destructor.
  void Spawn(int i, float hp) {
    const Vec3 at(-3.15f + static_cast<float>(i % 15) * 0.45f, 0, 6 + static_cast<float>(i / 15) * 2.0f);
    Game::Block3D* b = BaseCore::Controllers::BlockFactory->GetPooledBlock(at, rows);
    b->transform()->SetLocalScale(Vec3(0.3f));
    b->Initialize(hp);
    blocks[static_cast<size_t>(i)] = b;
  }
  // A shooter's calls, until `live` bullets fly.
  void Refill(size_t live) {
    while (bullets->ActiveCount() < live) {
      Game::Bullet* b = bullets->CreateBullet(bullet);
      b->Transform()->SetLocalScale(Vec3(0.35f));
      b->Transform()->SetPositionAndRotation(Vec3(Uniform(-3.2f, 3.2f), 0.15f, Uniform(0, 4)), Identity());
      b->Velocity = Vec3(Uniform(-9, 9), 0, 18);
      b->ShootingPower = 1;
      b->CountRecochet = 2;
      b->StartMove();
      bullets->AddActiveBullets(b);
    }
  }
  void BreakTen() {
    for (int i = 0; i < kBreaking; ++i) {
      Game::Block3D* b = blocks[static_cast<size_t>(i * 13)];
      b->ApplyDamage(1e10f, false, b->transform()->position() + Vec3(0, 0.5f, -0.5f));
    }
  }
  void Recover() {
    for (int i = 0; i < 70; ++i) rt->Tick(kDt);
    for (int i = 0; i < kBreaking; ++i) Spawn(i * 13, 1e9f);
    scratch.clear();
    for (Transform* child : cubes->children()) scratch.push_back(child->gameObject());
    for (GameObject* cube : scratch) SimplePool::RixPool::ReturnObject(cube);
    rt->Tick(kDt);
  }
};

void BM_Combat(benchmark::State& state) {
  const size_t live = static_cast<size_t>(state.range(0));
  CombatScene s;
  // Warm up: every pooled bullet has flown, every buffer has grown.
  for (int i = 0; i < 120; ++i) {
    s.Refill(live);
    s.rt->Tick(kDt);
  }
  long allocs = 0, frames = 0, ended = 0;
  for (auto _ : state) {
    const long a0 = g_allocations.load();
    s.Refill(live);
    s.rt->Tick(kDt);
    allocs += g_allocations.load() - a0;
    ended += static_cast<long>(live - s.bullets->ActiveCount());
    ++frames;
  }
  const double n = static_cast<double>(std::max(1L, frames));
  state.counters["allocs"] = static_cast<double>(allocs) / n;
  state.counters["hits"] = static_cast<double>(ended) / n;
  state.counters["live"] = static_cast<double>(live);
  state.counters["blocks"] = Game::Block3D::LiveCount();
}
BENCHMARK(BM_Combat)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SweepCastsOnly(benchmark::State& state) {
  const size_t live = static_cast<size_t>(state.range(0));
  CombatScene s;
  for (int i = 0; i < 120; ++i) {
    s.Refill(live);
    s.rt->Tick(kDt);
  }
  s.Refill(live);
  const auto& list = s.bullets->ActiveBullets();
  long hits = 0;
  for (auto _ : state) {
    for (const auto& ref : list) {
      const Game::Bullet* b = ref.Get();
      const Vec3 from = b->Transform()->position(), to = from + b->Velocity * kDt;
      RaycastHit hit;
      hits += Physics::Linecast(from, to, hit, b->_blockLayer, QueryTriggers::Ignore);
      hits += Physics::Linecast(from, to, hit, b->_borderLayer);
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["casts"] = static_cast<double>(2 * list.size());
}
BENCHMARK(BM_SweepCastsOnly)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_TenBlocksBreakUnderFire(benchmark::State& state) {
  CombatScene s;
  for (int i = 0; i < 120; ++i) {
    s.Refill(500);
    s.rt->Tick(kDt);
  }
  long allocs = 0, n = 0, cubes = 0;
  for (auto _ : state) {
    s.Refill(500);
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
BENCHMARK(BM_TenBlocksBreakUnderFire)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
