// Loose debris cubes: what one physics step costs through the engine (pooled
// scene objects with Rigidbody + BoxCollider, transforms written back,
// contacts collected) against the same bodies stepped by Bullet directly.
// The engine's overhead is the ratio of the two at the same N.
//
// Both worlds hold a static track and N small cubes that do not collide with
// each other. Every 120 steps (a run is four such bursts) the cubes are thrown up again from the same
// starting poses and velocities, so the steps measured are a burst: cubes in
// flight, landing and tumbling on the track (none sleeping yet).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "engine/Assets.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "CountingAllocator.h"

using namespace Engine;

// Bullet's memory comes from the engine's Bullet heap (engine/physics/
// BulletMemory.h), which counts what it asks of the system and what Bullet
// asks of it: "allocs" is operator new plus new system blocks for Bullet,
// "bullet_requests" what Bullet took from the engine's free lists.
namespace {

long HeapAllocations() { return g_allocations.load() + static_cast<long>(BulletMemory::Read().systemAllocations); }
long BulletRequests() { return static_cast<long>(BulletMemory::Read().requests); }

constexpr float kDt = 1.0f / 60.0f;
constexpr int kBurstSteps = 120;
// Bursts per repetition of the flying benchmarks (BENCH_PHYSICS_BURSTS, 4
// unless told: more for a profile of the steady state, past the set-up).
const int kBursts = std::getenv("BENCH_PHYSICS_BURSTS") ? std::atoi(std::getenv("BENCH_PHYSICS_BURSTS")) : 4;
constexpr float kCube = 0.2f;
constexpr int kCubesLayer = 12, kTrackLayer = 13;

struct Start {
  Vec3 position;
  Vec3 velocity;
};

std::vector<Start> Starts(int n) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<Start> s;
  int side = 1;
  while (side * side * 4 < n) ++side;
  for (int i = 0; i < n; ++i) {
    int x = i % side, z = (i / side) % side, y = i / (side * side);
    Vec3 p(static_cast<float>(x - side / 2) * 0.5f, 0.5f + static_cast<float>(y) * 0.5f,
           static_cast<float>(z - side / 2) * 0.5f);
    Vec3 v(u(rng) * 3.0f, 2.0f + u(rng) * 2.0f, u(rng) * 3.0f);
    s.push_back({p, v});
  }
  return s;
}

RuntimeOptions Headless() {
  RuntimeOptions o;
  o.headless = true;
  o.fixedDt = kDt;
  o.dataDir = "/tmp/cubedrive-bench";
  return o;
}

// The engine side: a track and n pooled cubes under one parent.
struct EngineCubes {
  explicit EngineCubes(int count) : n(count), rt(Headless()), world(PhysicsWorld::Current()) {
    Scene& scene = rt.scene();
    GameObject* track = scene.CreateObject("Track");
    track->SetLayer(kTrackLayer);
    track->transform()->SetPosition(Vec3(0, -0.5f, 0));
    track->AddComponent<BoxCollider>()->SetSize(Vec3(200, 1, 200));
    GameObject* parent = scene.CreateObject("CubesParent");
    starts = Starts(n);
    // The loose-cube template, as the pool instantiates it.
    TemplateRef cube(Assets::AddTemplate("BenchCube", R"({"name": "Cube", "layer": "Cubes", "components": [
        {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}, {"type": "Rigidbody", "mass": 1}]})"));
    for (int i = 0; i < n; ++i) {
      GameObject* c = Instantiate(cube, parent->transform());
      bodies.push_back(c->GetComponent<Rigidbody>());
      cubes.push_back(c);
    }
    // As from the pool: switched off once and taken again.
    for (GameObject* c : cubes) c->SetActive(false);
    for (GameObject* c : cubes) c->SetActive(true);
  }
  // The new poses go into Bullet here, as RawCubes::Burst puts them there:
  // the re-throw is outside the timed steps on both sides.
  void Burst() {
    for (size_t i = 0; i < cubes.size(); ++i) {
      cubes[i]->transform()->SetPositionAndRotation(starts[i].position, Identity());
      bodies[i]->SetVelocity(starts[i].velocity);
      bodies[i]->SetAngularVelocity(Vec3(0));
    }
    world->SyncTransforms();
  }
  void Report(benchmark::State& state, long allocations, long requests) {
    state.counters["allocs"] = static_cast<double>(HeapAllocations() - allocations);
    state.counters["bullet_requests"] = static_cast<double>(BulletRequests() - requests);
    state.counters["awake"] = world->activeBodyCount();
    state.counters["pairs"] = world->overlappingPairCount();
    state.SetItemsProcessed(state.iterations() * n);
  }

  ~EngineCubes() {
    rt.scene().DestroyAll();
    Assets::UnloadAll();
  }

  int n;
  Runtime rt;
  PhysicsWorld* world;
  std::vector<Start> starts;
  std::vector<GameObject*> cubes;
  std::vector<Rigidbody*> bodies;
};

void BM_EngineLooseCubes(benchmark::State& state) {
  EngineCubes e(static_cast<int>(state.range(0)));
  // One untimed burst first: Bullet's pools and our buffers reach their
  // working size, so the count of allocations below is the steady state's.
  e.Burst();
  for (int i = 0; i < kBurstSteps; ++i) e.world->FixedStep(kDt);
  e.Burst();
  int step = 0;
  long allocations = HeapAllocations(), requests = BulletRequests();
  for (auto _ : state) {
    if (++step % kBurstSteps == 0) {
      state.PauseTiming();
      e.Burst();
      state.ResumeTiming();
    }
    e.world->FixedStep(kDt);
  }
  e.Report(state, allocations, requests);
}
// A whole number of bursts, so that both families time the same phases.
// Repetitions come from the command line (docs/performance.md runs 5).
BENCHMARK(BM_EngineLooseCubes)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(kBursts* kBurstSteps)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The same bodies in a Bullet world of the same configuration (pool sizes,
// no forced box updates), stepped directly with Bullet's own motion states.
struct RawCubes {
  static btDefaultCollisionConstructionInfo Pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 8192;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 8192;
    return info;
  }
  explicit RawCubes(int count)
      : n(count), config(Pools()), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config),
        track(0, nullptr, &trackShape) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    const int cubesGroup = 1 << kCubesLayer, trackGroup = 1 << kTrackLayer;
    track.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addRigidBody(&track, trackGroup, ~0);
    starts = Starts(n);
    for (int i = 0; i < n; ++i) {
      auto shape = std::make_unique<btBoxShape>(btVector3(kCube / 2, kCube / 2, kCube / 2));
      shape->setMargin(0.2f * kCube / 2);
      btVector3 inertia;
      shape->calculateLocalInertia(1, inertia);
      auto motion = std::make_unique<btDefaultMotionState>();
      auto body = std::make_unique<btRigidBody>(1, motion.get(), shape.get(), inertia);
      body->setDamping(0, 0.05f);
      world.addRigidBody(body.get(), cubesGroup, ~cubesGroup);
      shapes.push_back(std::move(shape));
      motions.push_back(std::move(motion));
      bodies.push_back(std::move(body));
    }
  }
  ~RawCubes() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(&track);
  }
  void Burst() {
    for (size_t i = 0; i < bodies.size(); ++i) {
      const Start& s = starts[i];
      btRigidBody* b = bodies[i].get();
      btTransform t(btQuaternion::getIdentity(), btVector3(s.position.x, s.position.y, s.position.z));
      b->setWorldTransform(t);
      b->setInterpolationWorldTransform(t);
      motions[i]->setWorldTransform(t);
      b->setLinearVelocity(btVector3(s.velocity.x, s.velocity.y, s.velocity.z));
      b->setAngularVelocity(btVector3(0, 0, 0));
      b->activate(true);
      world.updateSingleAabb(b);
    }
  }
  int Awake() const {
    int awake = 0;
    for (auto& b : bodies) awake += b->isActive() ? 1 : 0;
    return awake;
  }
  void Report(benchmark::State& state) {
    state.counters["awake"] = Awake();
    state.counters["pairs"] = broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
    state.SetItemsProcessed(state.iterations() * n);
  }

  int n;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  btBoxShape trackShape{btVector3(100, 0.5f, 100)};
  btRigidBody track;
  std::vector<Start> starts;
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void BM_RawBulletCubes(benchmark::State& state) {
  RawCubes r(static_cast<int>(state.range(0)));
  r.Burst();
  for (int i = 0; i < kBurstSteps; ++i) r.world.stepSimulation(kDt, 0, kDt);
  r.Burst();
  int step = 0;
  for (auto _ : state) {
    if (++step % kBurstSteps == 0) {
      state.PauseTiming();
      r.Burst();
      state.ResumeTiming();
    }
    r.world.stepSimulation(kDt, 0, kDt);
  }
  r.Report(state);
}
BENCHMARK(BM_RawBulletCubes)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(kBursts* kBurstSteps)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Everything at rest and asleep: what the settled debris of earlier bursts
// costs per step.
void BM_EngineSleepingCubes(benchmark::State& state) {
  EngineCubes e(static_cast<int>(state.range(0)));
  e.Burst();
  for (int i = 0; i < 600 && e.world->activeBodyCount() > 0; ++i) e.world->FixedStep(kDt);
  long allocations = HeapAllocations(), requests = BulletRequests();
  for (auto _ : state) e.world->FixedStep(kDt);
  e.Report(state, allocations, requests);
}
BENCHMARK(BM_EngineSleepingCubes)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_RawBulletSleepingCubes(benchmark::State& state) {
  RawCubes r(static_cast<int>(state.range(0)));
  r.Burst();
  for (int i = 0; i < 600 && r.Awake() > 0; ++i) r.world.stepSimulation(kDt, 0, kDt);
  for (auto _ : state) r.world.stepSimulation(kDt, 0, kDt);
  r.Report(state);
}
BENCHMARK(BM_RawBulletSleepingCubes)->Arg(5000)->Unit(benchmark::kMillisecond);

// A block bursting among settled debris: 94 cubes go back to the pool and
// come out again at the burst point with an explosion, then one step. The
// burst point walks over the field as blocks break along the track. The
// counters split the time between the pool cycle and the step.
void BM_EnginePoolCycle(benchmark::State& state) {
  EngineCubes e(static_cast<int>(state.range(0)));
  e.Burst();
  for (int i = 0; i < 600 && e.world->activeBodyCount() > 0; ++i) e.world->FixedStep(kDt);
  constexpr int kBurstCubes = 94;
  size_t next = 0;
  int cycle = 0;
  double poolSeconds = 0, stepSeconds = 0;
  long allocations = HeapAllocations(), requests = BulletRequests();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    Vec3 center(static_cast<float>(cycle % 7 - 3) * 3.0f, 0.5f, static_cast<float>((cycle / 7) % 7 - 3) * 3.0f);
    ++cycle;
    for (int k = 0; k < kBurstCubes; ++k) e.cubes[(next + static_cast<size_t>(k)) % e.cubes.size()]->SetActive(false);
    for (int k = 0; k < kBurstCubes; ++k) {
      size_t i = (next + static_cast<size_t>(k)) % e.cubes.size();
      e.cubes[i]->transform()->SetPosition(center + Vec3(static_cast<float>(k % 5) * 0.2f,
                                                         static_cast<float>(k / 25) * 0.2f,
                                                         static_cast<float>((k / 5) % 5) * 0.2f));
      e.cubes[i]->SetActive(true);
      e.bodies[i]->SetVelocity(Vec3(0));
      e.bodies[i]->AddExplosionForce(300, center, 3);
    }
    next = (next + kBurstCubes) % e.cubes.size();
    auto t1 = std::chrono::steady_clock::now();
    e.world->FixedStep(kDt);
    auto t2 = std::chrono::steady_clock::now();
    poolSeconds += std::chrono::duration<double>(t1 - t0).count();
    stepSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  e.Report(state, allocations, requests);
  state.counters["pool_ms"] = poolSeconds * 1000 / static_cast<double>(state.iterations());
  state.counters["step_ms"] = stepSeconds * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EnginePoolCycle)->Arg(5000)->Unit(benchmark::kMillisecond);

// Switching on one object with n colliders side by side under a chain of
// parents, up to the most a template allows (256): each collider looks up
// the tree for its body, reading only the objects' bodies (not all their
// components, which made 100 000 colliders on one object take hours). What
// still grows with n is Bullet's own: each object it adds is looked for in
// its list of objects. Arg 1 puts a body above the chain, which takes all n.
void BM_EnableManyColliders(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Runtime rt(Headless());
  Scene& scene = rt.scene();
  GameObject* top = scene.CreateObject("Top");
  if (state.range(1)) top->AddComponent<Rigidbody>()->SetIsKinematic(true);
  Transform* parent = top->transform();
  for (int i = 0; i < 8; ++i) parent = scene.CreateObject("Link", parent)->transform();
  GameObject* many = scene.CreateObject("Many", parent);
  for (int i = 0; i < n; ++i) {
    auto* box = many->AddComponent<BoxCollider>();
    box->SetSize(Vec3(0.5f));
    box->SetCenter(Vec3(static_cast<float>(i), 0, 0));
  }
  for (auto _ : state) {
    state.PauseTiming();
    many->SetActive(false);
    state.ResumeTiming();
    many->SetActive(true);
  }
  state.SetItemsProcessed(state.iterations() * n);
  scene.DestroyAll();
}
BENCHMARK(BM_EnableManyColliders)
    ->ArgsProduct({{16, 64, 256}, {0, 1}})
    ->ArgNames({"colliders", "body"})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
