// The engine's dynamics world (engine/physics/DynamicsWorld.h) against
// Bullet's own passes: the same scene run both ways gives the same world,
// bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestContext.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/KinematicMover.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace Engine;

namespace {

constexpr int kBlocks = 8, kCubes = 12, kTrack = 13;

using TestKit::KinematicMover;

// The engine's island passes leave parked bodies out; Bullet's own number
// and visit them. Both must give the same world, bit for bit: a heap that
// settles and sleeps, bodies parked in it (one while a pair with a cube just
// moved away still holds it), one back from the pool, a kinematic pusher
// waking the heap.
TEST(DynamicsWorld, LeavingParkedBodiesOutGivesBulletsOwnResults) {
  struct Pose {
    Vec3 position;
    Quat rotation;
    bool sleeping;
    bool operator==(const Pose&) const = default;
  };
  constexpr int kHeap = 48;
  auto run = [](bool bulletPasses) {
    TestKit::TestContext ctx;
    Scene& scene = ctx.scene();
    PhysicsWorld::Current()->UseBulletIslandPasses(bulletPasses);
    auto box = [&](const std::string& name, Vec3 at, Vec3 size, int layer) {
      GameObject* go = scene.CreateObject(name);
      go->SetLayer(layer);
      go->transform()->SetPosition(at);
      go->AddComponent<BoxCollider>()->SetSize(size);
      return go;
    };
    box("Ground", Vec3(0, -0.5f, 0), Vec3(60, 1, 60), kTrack);
    GameObject* spare = box("Spare", Vec3(-10, 0.25f, 5), Vec3(0.5f), kCubes);  // ahead of the heap in Bullet's lists
    spare->AddComponent<Rigidbody>();
    std::vector<GameObject*> cubes;
    for (int i = 0; i < kHeap; ++i) {
      const Vec3 at(static_cast<float>(i % 4) * 0.52f, 0.3f + static_cast<float>(i / 16) * 0.55f,
                    static_cast<float>((i / 4) % 4) * 0.52f);
      cubes.push_back(box("Cube" + std::to_string(i), at, Vec3(0.5f), kCubes));
      cubes.back()->AddComponent<Rigidbody>();
    }
    GameObject* pusher = box("Pusher", Vec3(-6, 0.4f, 0.8f), Vec3(0.8f), kBlocks);
    pusher->AddComponent<Rigidbody>()->SetIsKinematic(true);
    std::vector<Pose> seen;
    auto record = [&] {
      for (GameObject* go : cubes) {
        const Rigidbody* rb = go->GetComponent<Rigidbody>();
        seen.push_back({go->transform()->position(), go->transform()->rotation(), rb->IsSleeping()});
      }
    };
    for (int k = 0; k < 15; ++k) ctx.Step(10), record();
    // Cubes parked while the pair with a neighbour just moved away still
    // holds them (the broadphase clears such pairs a few at a time), and a
    // body ahead of them all gone, which renumbers the rest.
    for (int i : {5, 9, 21, 25, 37, 41}) {
      cubes[static_cast<size_t>(i + 1)]->GetComponent<Rigidbody>()->SetPosition(
          Vec3(static_cast<float>(10 + i), 3, 10));
      cubes[static_cast<size_t>(i)]->SetActive(false);
    }
    scene.DestroyImmediate(spare);
    for (int i : {2, 14, 30}) cubes[static_cast<size_t>(i)]->SetActive(false);
    for (int k = 0; k < 4; ++k) ctx.Step(10), record();
    cubes[14]->transform()->SetPosition(Vec3(0.5f, 3, 0.5f));
    cubes[14]->SetActive(true);
    cubes[14]->GetComponent<Rigidbody>()->SetVelocity(Vec3(0, -2, 0));
    pusher->AddComponent<KinematicMover>()->speed = 2;
    for (int k = 0; k < 10; ++k) ctx.Step(10), record();
    return seen;
  };
  const std::vector<Pose> bullets = run(true), ours = run(false);
  ASSERT_EQ(ours.size(), bullets.size());
  for (size_t i = 0; i < ours.size(); ++i)
    ASSERT_EQ(ours[i], bullets[i]) << "cube " << i % kHeap << ", record " << i / kHeap;
  EXPECT_TRUE(std::any_of(bullets.begin(), bullets.begin() + kHeap * 15, [](const Pose& p) { return p.sleeping; }))
      << "the heap never slept: the case of sleeping islands is not covered";
}

}  // namespace
