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

#include <memory>
#include <random>
#include <vector>

#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace Engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kBurstSteps = 120;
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

void BM_EngineLooseCubes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Runtime rt(Headless());
  Scene& scene = rt.scene();
  PhysicsWorld* world = PhysicsWorld::Current();

  GameObject* track = scene.CreateObject("Track");
  track->SetLayer(kTrackLayer);
  track->transform()->SetPosition(Vec3(0, -0.5f, 0));
  track->AddComponent<BoxCollider>()->SetSize(Vec3(200, 1, 200));

  GameObject* parent = scene.CreateObject("CubesParent");
  std::vector<Start> starts = Starts(n);
  std::vector<GameObject*> cubes;
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < n; ++i) {
    GameObject* c = scene.CreateObject("Cube", parent->transform());
    c->SetLayer(kCubesLayer);
    c->AddComponent<BoxCollider>()->SetSize(Vec3(kCube));
    bodies.push_back(c->AddComponent<Rigidbody>());
    cubes.push_back(c);
  }
  auto burst = [&] {
    for (int i = 0; i < n; ++i) {
      const Start& s = starts[static_cast<size_t>(i)];
      cubes[static_cast<size_t>(i)]->transform()->SetPositionAndRotation(s.position, Identity());
      bodies[static_cast<size_t>(i)]->SetVelocity(s.velocity);
      bodies[static_cast<size_t>(i)]->SetAngularVelocity(Vec3(0));
    }
  };
  // As from the pool: switched off once and taken again.
  for (GameObject* c : cubes) c->SetActive(false);
  for (GameObject* c : cubes) c->SetActive(true);
  burst();
  world->FixedStep(kDt);

  int step = 0;
  for (auto _ : state) {
    if (++step % kBurstSteps == 0) {
      state.PauseTiming();
      burst();
      state.ResumeTiming();
    }
    world->FixedStep(kDt);
  }
  state.counters["awake"] = world->activeBodyCount();
  state.counters["pairs"] = world->overlappingPairCount();
  state.SetItemsProcessed(state.iterations() * n);
}
// A whole number of bursts, so that both families time the same phases.
BENCHMARK(BM_EngineLooseCubes)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(4 * kBurstSteps)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_RawBulletCubes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(false);
  const int cubesGroup = 1 << kCubesLayer, trackGroup = 1 << kTrackLayer;

  btBoxShape trackShape(btVector3(100, 0.5f, 100));
  btRigidBody track(0, nullptr, &trackShape);
  track.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addRigidBody(&track, trackGroup, ~0);

  std::vector<Start> starts = Starts(n);
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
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
  auto burst = [&] {
    for (int i = 0; i < n; ++i) {
      const Start& s = starts[static_cast<size_t>(i)];
      btRigidBody* b = bodies[static_cast<size_t>(i)].get();
      btTransform t(btQuaternion::getIdentity(), btVector3(s.position.x, s.position.y, s.position.z));
      b->setWorldTransform(t);
      b->setInterpolationWorldTransform(t);
      motions[static_cast<size_t>(i)]->setWorldTransform(t);
      b->setLinearVelocity(btVector3(s.velocity.x, s.velocity.y, s.velocity.z));
      b->setAngularVelocity(btVector3(0, 0, 0));
      b->activate(true);
      world.updateSingleAabb(b);
    }
  };
  burst();
  world.stepSimulation(kDt, 0, kDt);

  int step = 0;
  for (auto _ : state) {
    if (++step % kBurstSteps == 0) {
      state.PauseTiming();
      burst();
      state.ResumeTiming();
    }
    world.stepSimulation(kDt, 0, kDt);
  }
  int awake = 0;
  for (auto& b : bodies) awake += b->isActive() ? 1 : 0;
  state.counters["awake"] = awake;
  state.counters["pairs"] = broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
  state.SetItemsProcessed(state.iterations() * n);
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeRigidBody(&track);
}
BENCHMARK(BM_RawBulletCubes)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(4 * kBurstSteps)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
