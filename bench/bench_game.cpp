// The whole game under its heaviest load: the real Main scene, a run
// started and its boss fight begun, with 5 000 loose cubes thrown over the
// track ahead of the camera (topped up as the game recycles those left
// behind), 150 blocks standing in the side lanes (replaced likewise) and 300
// bullets kept in flight. Every frame is the runtime's own Tick (update, physics, interface,
// rendering).
//
//   build/bench/bench_game                                    (both variants)
//   SDL_VIDEODRIVER=offscreen build/bench/bench_game          (GL through Mesa)
//
// BM_GameFrame/0: null renderer (headless). BM_GameFrame/1: the GL renderer
// in an offscreen window (needs SDL_VIDEODRIVER=offscreen or a display; the
// variant is skipped when no window opens). The reported time is the main
// thread's CPU per frame (median); counters:
//   median_ms, p99_ms   main-thread CPU per frame;
//   p99_x               the 99th percentile over the median;
//   driver_ms           CPU of the other threads per frame (the GL driver's
//                       rasteriser threads; tasks run inline with a fixed step);
//   allocs              heap allocations per frame (operator new), the goal 0;
//   cubes, blocks, bullets, running   what was live at the end (running 1:
//                       the run had not ended).
//
// Where the allocations come from: BENCH_GAME_ALLOC_TRACE=COUNT prints a
// backtrace of each of the first COUNT made inside the measured ticks
// (stderr; group them with scripts/alloc-sites.py build/bench/bench_game).
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockFactory.h"
#include "game/play/GameController.h"
#include "game/shooting/Bullet.h"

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

  explicit GameScene(bool gl) {
    RuntimeOptions o;
    o.headless = !gl;
    o.fixedDt = kDt;
    o.dataDir = gl ? "/tmp/cubedrive-bench-game-gl" : "/tmp/cubedrive-bench-game";
    o.seeded = true;
    o.seed = 7;
    o.logLevel = LogLevel::Warning;
    rt = std::make_unique<Runtime>(o);
    Window* w = rt->GetModule<Window>();
    hasWindow = w && w->isOpen();
    rt->LoadScene("Main");
    // The level is built 0.1 s in; then the run starts as the play button does.
    for (int i = 0; i < 30; ++i) rt->Tick(kDt);
    Game::GameController* game = BaseCore::Controllers::Game.Get();
    if (game) game->StartGame();
    for (int i = 0; i < 60; ++i) rt->Tick(kDt);
    BaseCore::Events::OnBossStart.Raise();
    rows = rt->scene().CreateObject("BenchRows")->transform();
    cubes = rt->scene().CreateObject("BenchCubes")->transform();
    bullet = TemplateRef(Assets::GetTemplate("shooting/BulletFront"));
    cube = TemplateRef(Assets::GetTemplate("voxel/LooseCube"));
    blocks.assign(kBlocks, nullptr);
    for (int i = 0; i < kBlocks; ++i) PlaceBlock(i);
    ThrowCubes();
    WarmCubePool();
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
    Game::Block3D* b = BaseCore::Controllers::BlockFactory ? BaseCore::Controllers::BlockFactory->GetPooledBlock(at, rows)
                                                           : nullptr;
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
  // Tops the loose cubes up to kCubes: the game recycles those it leaves
  // behind the camera, and new ones fall ahead of it.
  void ThrowCubes() {
    int live = 0;
    for (Transform* c : cubes->children()) live += c->gameObject()->activeSelf() ? 1 : 0;
    const float z0 = Ahead();
    for (int i = live; i < kCubes; ++i) {
      const Vec3 at(Uniform(-3.4f, 3.4f), Uniform(0.5f, 6), z0 + Uniform(6, 40));
      // A pooled copy comes back inactive: placed first, then switched on.
      if (GameObject* c = SimplePool::RixPool::GetObject(cube, at, Identity(), cubes)) c->SetActive(true);
    }
  }
  // Blocks left behind move ahead again; bullets are refilled to kBullets.
  void Refill() {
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
    ThrowCubes();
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
  const bool gl = state.range(0) != 0;
  if (gl && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  GameScene s(gl);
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
  state.counters["bullets"] = BaseCore::Controllers::Bullets ? static_cast<double>(BaseCore::Controllers::Bullets->ActiveCount()) : 0;
  const Game::GameController* game = BaseCore::Controllers::Game.Get();
  state.counters["running"] = game && game->IsGameStarted() && !game->IsLost() ? 1 : 0;
}
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
