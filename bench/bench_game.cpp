// The whole game under its heaviest load: the real Main scene, a run
// started and its boss fight begun, 150 blocks standing in the side lanes,
// 300 bullets kept in flight and some 5 000 loose cubes. Every frame is the
// runtime's own Tick (update, physics, interface, rendering).
//
//   build/bench/bench_game                                    (all variants)
//   SDL_VIDEODRIVER=offscreen build/bench/bench_game          (GL through Mesa)
//
// The loose cubes come the game's way: a heap of 5 000 thrown through the
// scene's CubesBudget (its per-frame budget and its cap on moving cubes)
// while the fight begins, then ten of the blocks a second burst into cubes
// through their own splitter. The fight is held where it began (the vehicle
// stopped, a shield kept up, the level's rows and hazards gone), so the heap
// stays in view.
//
// BM_GameFrame/0: null renderer (headless). BM_GameFrame/1: the GL renderer
// in an offscreen window (needs SDL_VIDEODRIVER=offscreen or a display; the
// variant is skipped when no window opens). BM_GameFrame/2: the older
// stress scene, null renderer: 5 000 cubes thrown free of the game's cap
// and topped up ahead of the driving vehicle, no bursts (about 1 400 of them
// moving, where the game keeps about its cap of 800). The reported time is
// the main thread's CPU per frame (median); counters:
//   median_ms, p99_ms   main-thread CPU per frame;
//   p99_x               the 99th percentile over the median;
//   driver_ms           CPU of the other threads per frame (the GL driver's
//                       rasteriser threads; tasks run inline with a fixed step);
//   allocs              heap allocations per frame (operator new), the goal 0;
//   cubes, blocks, bullets, running   what was live at the end (running 1:
//                       the run had not ended).
//
// BENCH_GAME_DIAG=1 logs at debug level and prints the physics counters
// every 100 measured frames (bodies, awake, pairs, live cubes).
//
// Where the allocations come from: BENCH_GAME_ALLOC_TRACE=COUNT prints a
// backtrace of each of the first COUNT made inside the measured ticks
// (stderr; group them with scripts/alloc-sites.py build/bench/bench_game).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "common/RixPool.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockFactory.h"
#include "game/play/GameController.h"
#include "game/play/Player.h"
#include "game/shooting/Bullet.h"
#include "game/voxel/CubesBudget.h"

#include "CountingAllocator.h"

using namespace Engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kCubes = 5000;
constexpr int kBlocks = 150;
constexpr size_t kBullets = 300;
constexpr int kSpareCubes = 4000;
constexpr int kFrames = 600;

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
double ProcessMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct GameScene {
  std::unique_ptr<Runtime> rt;
  Transform* rows = nullptr;
  Transform* cubes = nullptr;
  TemplateRef bullet, cube;
  std::vector<Game::Block3D*> blocks;
  uint32_t seed = 12345;
  bool hasWindow = false;
  bool capped = true;
  long frame = 0;

  GameScene(bool gl, bool cap) : capped(cap) {
    RuntimeOptions o;
    o.headless = !gl;
    o.fixedDt = kDt;
    o.dataDir = gl ? "/tmp/cubedrive-bench-game-gl" : "/tmp/cubedrive-bench-game";
    o.seeded = true;
    o.seed = 7;
    o.logLevel = std::getenv("BENCH_GAME_DIAG") ? LogLevel::Debug : LogLevel::Warning;
    rt = std::make_unique<Runtime>(o);
    Window* w = rt->GetModule<Window>();
    hasWindow = w && w->isOpen();
    rt->LoadScene("Main");
    // The level is built 0.1 s in; then the run starts as the play button does.
    for (int i = 0; i < 30; ++i) rt->Tick(kDt);
    Game::GameController* game = BaseCore::Controllers::Game.Get();
    bullet = TemplateRef(Assets::GetTemplate("shooting/BulletFront"));
    cube = TemplateRef(Assets::GetTemplate("voxel/LooseCube"));
    if (capped) WarmCubePool();
    if (game) game->StartGame();
    for (int i = 0; i < 60; ++i) rt->Tick(kDt);
    BaseCore::Events::OnBossStart.Raise();
    cubes = capped && game && game->CubesParent() ? game->CubesParent()
                                                  : rt->scene().CreateObject("BenchCubes")->transform();
    if (capped) {
      // Past the finish the track holds no rows or hazards: the level's own
      // leave with the fight (the bench's blocks stand in the side lanes),
      // and the fight is held where it began, so that the heap stays in view.
      for (const char* path : {"Level01/Spawner", "Level01/Hazards"})
        if (GameObject* go = rt->scene().Find(path)) go->SetActive(false);
      if (Game::Player* player = BaseCore::Controllers::Player.Get()) player->StopMoving(true);
    }
    rows = rt->scene().CreateObject("BenchRows")->transform();
    blocks.assign(kBlocks, nullptr);
    for (int i = 0; i < kBlocks; ++i) PlaceBlock(i);
    if (capped) {
      // The game keeps at most its cap of loose cubes moving (the oldest
      // that have landed are put to sleep), so the heap builds up at the
      // rate the cap allows.
      for (int i = 0; i < 400; ++i) {
        ThrowCubes(25);
        rt->Tick(kDt);
      }
    } else {
      ThrowCubes();
      WarmCubePool();
    }
  }
  ~GameScene() {
    BaseCore::Controllers::ResetForTests();
    rt.reset();
  }

  float Uniform(float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  }
  float Ahead() const {
    const Camera* cam = Camera::main();
    return cam ? cam->transform()->position().z : 0.0f;
  }
  // Five columns in each side lane, clear of the vehicle's path; rows of
  // them from 8 units ahead of the camera on.
  void PlaceBlock(int i) {
    const int column = i % 10, row = i / 10;
    const float x = (column < 5 ? -3.1f : 1.5f) + static_cast<float>(column % 5) * 0.4f;
    const Vec3 at(x, 0, Ahead() + 8 + static_cast<float>(row) * 1.5f);
    Game::Block3D* b =
        BaseCore::Controllers::BlockFactory ? BaseCore::Controllers::BlockFactory->GetPooledBlock(at, rows) : nullptr;
    if (!b) return;
    b->transform()->SetLocalScale(Vec3(0.3f));
    b->Initialize(1e9f);
    blocks[static_cast<size_t>(i)] = b;
  }
  // The scene's pool holds enough loose cubes for a run's bursts; the
  // bench's own kCubes come on top of that, and the heap the fight leaves on
  // the slowly moving track grows by about two cubes a frame. Copies made
  // here, once, keep the measured frames from instantiating cubes.
  void WarmCubePool() {
    std::vector<GameObject*> spare;
    spare.reserve(kSpareCubes);
    for (int i = 0; i < kSpareCubes; ++i)
      spare.push_back(SimplePool::RixPool::GetObject(cube, Vec3(0, -50, 0), Identity(), nullptr));
    for (GameObject* c : spare) SimplePool::RixPool::ReturnObject(c);
  }
  // Tops the loose cubes up to kCubes, at most `most` this frame: the game
  // recycles those it leaves behind the camera, and new ones fall ahead of
  // it (through the budget, low, so that they land and are put to sleep).
  void ThrowCubes(int most = kCubes) {
    int live = 0;
    for (Transform* c : cubes->children()) live += c->gameObject()->activeSelf() ? 1 : 0;
    CubesBudget* budget = capped ? CubesBudget::On(cubes) : nullptr;
    if (budget) live += budget->queued();
    const float z0 = Ahead();
    CubeSpawn spawn;
    spawn.cubeTemplate = cube;
    spawn.scale = cube.get()->RootScale();
    for (int i = live; i < kCubes && most > 0; ++i, --most) {
      spawn.position = Vec3(Uniform(-3.4f, 3.4f), capped ? Uniform(0.3f, 1.2f) : Uniform(0.5f, 6), z0 + Uniform(6, 40));
      if (budget) {
        budget->Spawn(spawn);
      } else if (GameObject* c = SimplePool::RixPool::GetObject(cube, spawn.position, Identity(), cubes)) {
        // A pooled copy comes back inactive: placed first, then switched on.
        c->SetActive(true);
      }
    }
  }
  // BENCH_GAME_DIAG: what the physics holds at measured frame `i`.
  void PrintCounters(int i) const {
    const PhysicsWorld* pw = PhysicsWorld::Current();
    if (!pw) return;
    const Game::GameController* game = BaseCore::Controllers::Game.Get();
    std::fprintf(stderr, "frame %d z %.1f bodies %d awake %d pairs %d live %zu running %d\n", i, Ahead(),
                 pw->bodyCount(), pw->activeBodyCount(), pw->overlappingPairCount(), cubes->children().size(),
                 game && !game->IsLost() ? 1 : 0);
  }
  // Blocks burst or left behind are replaced; bullets are refilled to kBullets.
  void Refill() {
    // Ten blocks a second burst into loose cubes the game's way (through its
    // per-frame budget and its cap on moving cubes); fresh ones replace them.
    if (capped && ++frame % 6 == 0)
      if (Game::Block3D* b = blocks[static_cast<size_t>(frame / 6 % kBlocks)]; b && b->isActiveAndEnabled())
        b->ApplyDamage(2e9f, true, b->transform()->position());
    const float behind = Ahead() - 2;
    for (int i = 0; i < kBlocks; ++i) {
      Game::Block3D* b = blocks[static_cast<size_t>(i)];
      // Taken back by the game (recycled behind the camera): a fresh one.
      if (!b || !b->isActiveAndEnabled() || b->transform()->parent() != rows) {
        PlaceBlock(i);
      } else if (b->transform()->position().z < behind) {
        Vec3 p = b->transform()->position();
        p.z += 15 * 1.5f;
        b->transform()->SetPosition(p);
      }
    }
    ThrowCubes(capped ? 25 : kCubes);
    // The fight goes on: the vehicle is not steered, so a shield kept up
    // takes the boss's shots.
    if (Game::Player* player = BaseCore::Controllers::Player.Get(); capped && player && !player->HasShield())
      player->HandlerUpdateBonus(BaseCore::BonusType::Shield, 0, 1);
    Game::BulletsController* bullets = BaseCore::Controllers::Bullets.Get();
    if (!bullets) return;
    const float z0 = Ahead();
    while (bullets->ActiveCount() < kBullets) {
      Game::Bullet* b = bullets->CreateBullet(bullet);
      b->Transform()->SetLocalScale(Vec3(0.35f));
      b->Transform()->SetPositionAndRotation(Vec3(Uniform(-3.2f, 3.2f), 0.15f, z0 + Uniform(2, 6)), Identity());
      b->Velocity = Vec3(Uniform(-6, 6), 0, 18);
      b->ShootingPower = 1;
      b->CountRecochet = 2;
      b->StartMove();
      bullets->AddActiveBullets(b);
    }
  }
};

void BM_GameFrame(benchmark::State& state) {
  const bool gl = state.range(0) == 1;
  const bool capped = state.range(0) != 2;
  if (gl && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  GameScene s(gl, capped);
  if (gl && !s.hasWindow) {
    state.SkipWithError("no window: run with SDL_VIDEODRIVER=offscreen or a display");
    return;
  }
  // Warm up: the cubes land, every pool and buffer reaches its size.
  for (int i = 0; i < 120; ++i) {
    s.Refill();
    s.rt->Tick(kDt);
  }
  std::vector<double> main;
  main.reserve(kFrames);
  long allocs = 0, frames = 0;
  double driver = 0;
  // BENCH_GAME_ALLOC_TRACE=COUNT: a backtrace of each of the first COUNT
  // allocations made inside the measured ticks (scripts/alloc-sites.py).
  const char* traceEnv = std::getenv("BENCH_GAME_ALLOC_TRACE");
  long traceLeft = traceEnv ? std::strtol(traceEnv, nullptr, 10) : 0;
  const bool diag = std::getenv("BENCH_GAME_DIAG") != nullptr;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      s.Refill();
      const long a0 = g_allocations.load();
      if (traceLeft > 0) AllocCounter::SetTrace(static_cast<int>(traceLeft));
      const double t0 = ThreadMs(), p0 = ProcessMs();
      s.rt->Tick(kDt);
      const double t1 = ThreadMs(), p1 = ProcessMs();
      if (traceLeft > 0) {
        AllocCounter::SetTrace(0);
        traceLeft -= g_allocations.load() - a0;
      }
      allocs += g_allocations.load() - a0;
      main.push_back(t1 - t0);
      driver += (p1 - p0) - (t1 - t0);
      ++frames;
      if (diag && i % 100 == 0) s.PrintCounters(i);
    }
    std::vector<double> sorted = main;
    std::sort(sorted.begin(), sorted.end());
    // The time column reads as the median frame.
    state.SetIterationTime(sorted[sorted.size() / 2] / 1000.0);
  }
  std::sort(main.begin(), main.end());
  const double median = main.empty() ? 0 : main[main.size() / 2];
  const double p99 = main.empty() ? 0 : main[std::min(main.size() - 1, main.size() * 99 / 100)];
  const double n = static_cast<double>(std::max(1L, frames));
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = p99;
  state.counters["p99_x"] = median > 0 ? p99 / median : 0;
  state.counters["driver_ms"] = driver / n;
  state.counters["allocs"] = static_cast<double>(allocs) / n;
  int cubes = 0;
  for (Transform* c : s.cubes->children()) cubes += c->gameObject()->activeSelf() ? 1 : 0;
  state.counters["cubes"] = cubes;
  state.counters["blocks"] = Game::Block3D::LiveCount();
  state.counters["bullets"] =
      BaseCore::Controllers::Bullets ? static_cast<double>(BaseCore::Controllers::Bullets->ActiveCount()) : 0;
  const Game::GameController* game = BaseCore::Controllers::Game.Get();
  state.counters["running"] = game && game->IsGameStarted() && !game->IsLost() ? 1 : 0;
}
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
