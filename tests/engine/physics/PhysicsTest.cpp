// Physics on Bullet: contacts, queries, forces, kinematic pushing, layers and
// the safety of contact handlers that destroy things.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestContext.h"
#include "engine/DataError.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/KinematicMover.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace Engine;

namespace {

constexpr int kBlocks = 8, kWalls = 11, kCubes = 12, kTrack = 13;

class TriggerCounter : public Component {
 public:
  int count = 0;
  std::vector<Collider*> others;
  std::function<void(Collider*)> onEnter;
  void OnTriggerEnter(Collider* other) override {
    ++count;
    others.push_back(other);
    if (onEnter) onEnter(other);
  }
};

class CollisionCounter : public Component {
 public:
  int count = 0;
  Collision last;
  std::function<void(const Collision&)> onEnter;
  void OnCollisionEnter(const Collision& c) override {
    ++count;
    last = c;
    if (onEnter) onEnter(c);
  }
};

using TestKit::KinematicMover;

class PhysicsTest : public ::testing::Test {
 protected:
  TestKit::TestContext ctx;
  Scene& scene() { return ctx.scene(); }

  GameObject* Box(const std::string& name, Vec3 pos, Vec3 size = Vec3(1), int layer = 0, bool trigger = false) {
    GameObject* go = scene().CreateObject(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(pos);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return go;
  }
  Rigidbody* Body(GameObject* go, bool gravity = true) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetUseGravity(gravity);
    return rb;
  }
};

TEST_F(PhysicsTest, TriggerFiresOncePerEntryOnBothSides) {
  GameObject* zone = Box("Zone", Vec3(0), Vec3(2), 0, true);
  auto* zoneCounter = zone->AddComponent<TriggerCounter>();
  GameObject* ball = scene().CreateObject("Ball");
  ball->transform()->SetPosition(Vec3(-3, 0, 0));
  ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
  auto* ballCounter = ball->AddComponent<TriggerCounter>();
  Rigidbody* rb = Body(ball, false);
  rb->SetVelocity(Vec3(2, 0, 0));

  ctx.StepSeconds(1.5f);  // inside the zone for a while
  EXPECT_EQ(zoneCounter->count, 1);
  EXPECT_EQ(ballCounter->count, 1);
  ASSERT_EQ(zoneCounter->others.size(), 1u);
  EXPECT_EQ(zoneCounter->others[0]->gameObject(), ball);
  EXPECT_EQ(ballCounter->others[0]->gameObject(), zone);

  ctx.StepSeconds(2.0f);  // out the far side
  EXPECT_EQ(zoneCounter->count, 1);
  rb->SetPosition(Vec3(0, 0, 0));  // a teleport back in is a new entry
  rb->SetVelocity(Vec3(0));
  ctx.Step(2);
  EXPECT_EQ(zoneCounter->count, 2);
  EXPECT_EQ(ballCounter->count, 2);
}

TEST_F(PhysicsTest, TriggerReachesTheBodyOfAChildCollider) {
  Box("Zone", Vec3(0), Vec3(2), 0, true);
  GameObject* car = scene().CreateObject("Car");
  car->transform()->SetPosition(Vec3(0, 0, -3));
  auto* carCounter = car->AddComponent<TriggerCounter>();
  Rigidbody* rb = Body(car, false);
  GameObject* bumper = scene().CreateObject("Bumper", car->transform());
  bumper->transform()->SetLocalPosition(Vec3(0, 0, 0.5f));
  bumper->AddComponent<BoxCollider>()->SetSize(Vec3(0.5f));
  auto* bumperCounter = bumper->AddComponent<TriggerCounter>();
  rb->SetVelocity(Vec3(0, 0, 3));
  ctx.StepSeconds(1.0f);
  EXPECT_EQ(bumperCounter->count, 1);
  EXPECT_EQ(carCounter->count, 1);
  EXPECT_NEAR(car->transform()->position().z, 0.0f, 0.1f);  // the pose was written back
}

// Bullets fly by their transform with no body; a wall trigger must still see
// them, but two solid static colliders passing through each other report
// nothing.
TEST_F(PhysicsTest, CollidersMovedByTheirTransformEnterStaticTriggers) {
  GameObject* wall = Box("Wall", Vec3(3, 0, 0), Vec3(1, 4, 4), kWalls, true);
  auto* wallCounter = wall->AddComponent<TriggerCounter>();
  GameObject* block = Box("Block", Vec3(4.5f, 0, 2.25f), Vec3(1), kBlocks);  // on the bullet's path
  auto* blockHits = block->AddComponent<CollisionCounter>();
  GameObject* bullet = Box("Bullet", Vec3(0), Vec3(0.1f), kBlocks);
  auto* bulletCounter = bullet->AddComponent<TriggerCounter>();
  for (int i = 0; i < 60; ++i) {
    bullet->transform()->Translate(Vec3(0.1f, 0, 0.05f));
    ctx.Step(1);
  }
  EXPECT_EQ(wallCounter->count, 1);
  EXPECT_EQ(bulletCounter->count, 1);
  EXPECT_EQ(blockHits->count, 0);  // passed through the block's place without a body on either side
  RaycastHit hit;
  ASSERT_TRUE(Physics::Linecast(Vec3(0), Vec3(6, 0, 3), hit, LayerMask::Of(kBlocks)));
  EXPECT_EQ(hit.gameObject(), block);  // the path did cross it
}

TEST_F(PhysicsTest, LinecastAndRaycastHonourMasksAndTriggers) {
  Box("Wall", Vec3(0, 0, 5), Vec3(1), kWalls);
  Box("Block", Vec3(0, 0, 10), Vec3(1), kBlocks);
  Box("Sensor", Vec3(0, 0, 2), Vec3(1), kBlocks, true);
  struct Case {
    LayerMask mask;
    QueryTriggers triggers;
    const char* hit;  // null: nothing
    float distance;
  };
  const Case cases[] = {
      {LayerMask::Everything(), QueryTriggers::Ignore, "Wall", 4.5f},
      {LayerMask::Everything(), QueryTriggers::Collide, "Sensor", 1.5f},
      {LayerMask::Of(kBlocks), QueryTriggers::Ignore, "Block", 9.5f},
      {LayerMask::Of(kWalls), QueryTriggers::Collide, "Wall", 4.5f},
      {LayerMask::Of(kTrack), QueryTriggers::Collide, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit ? c.hit : "none");
    RaycastHit hit;
    bool got = Physics::Linecast(Vec3(0), Vec3(0, 0, 20), hit, c.mask, c.triggers);
    ASSERT_EQ(got, c.hit != nullptr);
    RaycastHit ray;
    ASSERT_EQ(Physics::Raycast(Vec3(0), Vec3(0, 0, 2), ray, 100, c.mask, c.triggers), got);
    if (!got) continue;
    EXPECT_EQ(hit.gameObject()->name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 0.02f);
    EXPECT_NEAR(hit.point.z, c.distance, 0.02f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(ray.collider, hit.collider);
  }
  EXPECT_FALSE(Physics::Linecast(Vec3(0), Vec3(0, 0, 4), LayerMask::Of(kWalls)));  // stops short
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 4.0f, LayerMask::Of(kWalls)));
}

// A bullet's frame step: a short, slanted segment that ends inside a long
// thin wall still reports the wall's face.
TEST_F(PhysicsTest, ShortLinecastEndingInsideALongWallHitsItsFace) {
  Box("Wall", Vec3(3.75f, 1, 0), Vec3(0.5f, 4, 400), kWalls, true);
  for (float z : {0.0f, 0.5f, 37.0f, -120.0f}) {
    SCOPED_TRACE(z);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast(Vec3(3.4f, 0.5f, z), Vec3(3.6f, 0.5f, z + 0.033f), hit, LayerMask::Of(kWalls)));
    EXPECT_NEAR(hit.point.x, 3.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  }
}

TEST_F(PhysicsTest, OverlapSphereReturnsOnlyMaskedCollidersOnce) {
  Box("A", Vec3(0.5f, 0, 0), Vec3(1), kBlocks);
  Box("B", Vec3(-0.5f, 0, 0), Vec3(1), kWalls);
  Box("C", Vec3(0, 0.5f, 0), Vec3(1), kTrack);
  Box("Far", Vec3(10, 0, 0), Vec3(1), kBlocks);
  GameObject* body = Box("Body", Vec3(0, -0.6f, 0), Vec3(1), kBlocks);
  Body(body, false);

  Collider* buf[8] = {};
  int n = Physics::OverlapSphereNonAlloc(Vec3(0), 1.0f, buf, LayerMask((1u << kBlocks) | (1u << kWalls)));
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(buf[i]->gameObject()->name());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "Body"}));

  Collider* one[1] = {};
  EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vec3(0), 1.0f, one, LayerMask::Everything()), 1);
  EXPECT_FALSE(Physics::CheckSphere(Vec3(5, 0, 0), 0.5f));
  EXPECT_TRUE(Physics::CheckSphere(Vec3(10, 0, 0), 0.01f, LayerMask::Of(kBlocks)));
  EXPECT_FALSE(Physics::CheckSphere(Vec3(10, 0, 0), 0.01f, LayerMask::Of(kWalls)));
}

TEST_F(PhysicsTest, ExplosionPushesNearBodiesHarderAndIgnoresFarOnes) {
  const float distances[] = {1.5f, 3.0f, 6.0f};
  std::vector<Rigidbody*> bodies;
  for (float d : distances) {
    GameObject* go = Box("Cube", Vec3(d, 0, 0), Vec3(0.2f));
    bodies.push_back(Body(go, false));
  }
  for (Rigidbody* rb : bodies) rb->AddExplosionForce(500, Vec3(0), 5.0f);
  ctx.Step(1);
  float near = glm::length(bodies[0]->velocity()), mid = glm::length(bodies[1]->velocity());
  EXPECT_GT(near, mid);
  EXPECT_GT(mid, 0.0f);
  EXPECT_GT(bodies[0]->velocity().x, 0.0f);  // away from the centre
  EXPECT_EQ(bodies[2]->velocity(), Vec3(0));
  EXPECT_EQ(bodies[2]->transform()->position(), Vec3(6, 0, 0));
  // Strength falls off linearly with the distance to the nearest point.
  EXPECT_NEAR(near / mid, (1 - 1.4f / 5) / (1 - 2.9f / 5), 0.05f);

  // A cube just moved by its transform (a pooled cube placed for a burst)
  // is pushed from where it now is, not from where the last step left it.
  bodies[2]->transform()->SetPosition(Vec3(-1.5f, 0, 0));
  bodies[2]->AddExplosionForce(500, Vec3(0), 5.0f);
  ctx.Step(1);
  EXPECT_LT(bodies[2]->velocity().x, -0.5f * near);
}

TEST_F(PhysicsTest, KinematicBodyMovedEachStepPushesDynamicOnes) {
  GameObject* pusher = Box("Pusher", Vec3(-2, 0, 0), Vec3(1));
  Rigidbody* k = Body(pusher, false);
  k->SetIsKinematic(true);
  pusher->AddComponent<KinematicMover>();
  GameObject* crate = Box("Crate", Vec3(0, 0, 0), Vec3(1));
  Rigidbody* d = Body(crate, false);
  ctx.StepSeconds(1.0f);
  EXPECT_NEAR(pusher->transform()->position().x, 1.0f, 0.06f);
  EXPECT_GT(crate->transform()->position().x, 1.5f);  // shoved ahead of the pusher
  EXPECT_GT(d->velocity().x, 1.0f);
  EXPECT_FALSE(k->IsSleeping());
}

TEST_F(PhysicsTest, BodiesFallLandAndReportCollisionOnce) {
  GameObject* ground = Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), kTrack);
  auto* groundHits = ground->AddComponent<CollisionCounter>();
  GameObject* cube = Box("Cube", Vec3(0, 2, 0), Vec3(0.5f), kCubes);
  auto* cubeHits = cube->AddComponent<CollisionCounter>();
  Rigidbody* rb = Body(cube);
  ctx.StepSeconds(3.0f);
  EXPECT_NEAR(cube->transform()->position().y, 0.25f, 0.03f);
  EXPECT_EQ(groundHits->count, 1);
  EXPECT_EQ(cubeHits->count, 1);
  EXPECT_EQ(groundHits->last.gameObject, cube);
  EXPECT_EQ(groundHits->last.rigidbody, rb);
  EXPECT_EQ(cubeHits->last.rigidbody, nullptr);
  EXPECT_GT(cubeHits->last.contactCount, 0);
  EXPECT_GT(cubeHits->last.GetContact(0).normal.y, 0.9f);  // from the ground up into the cube
  EXPECT_GT(cubeHits->last.relativeVelocity.y, 1.0f);      // the ground rushing up at it
  EXPECT_TRUE(rb->IsSleeping());
  ctx.Step(30);  // asleep on the ground, and woken while still resting: no new entry
  rb->WakeUp();
  ctx.Step(5);
  EXPECT_EQ(cubeHits->count, 1);
  EXPECT_EQ(groundHits->count, 1);
  // Moving the transform teleports the body; it falls again from there.
  cube->transform()->SetPosition(Vec3(3, 2, 0));
  ctx.StepSeconds(2.0f);
  EXPECT_NEAR(cube->transform()->position().x, 3.0f, 0.01f);
  EXPECT_NEAR(cube->transform()->position().y, 0.25f, 0.03f);
  EXPECT_EQ(cubeHits->count, 2);
}

TEST_F(PhysicsTest, CubesPassThroughCubesButLandOnTrack) {
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kCubes, kCubes));  // from assets/engine/Layers.json
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(kCubes, kTrack));
  Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), kTrack);
  GameObject* low = Box("Low", Vec3(0, 0.25f, 0), Vec3(0.5f), kCubes);
  GameObject* high = Box("High", Vec3(0, 1.5f, 0), Vec3(0.5f), kCubes);
  Body(low);
  Body(high);
  ctx.StepSeconds(2.0f);
  EXPECT_NEAR(high->transform()->position().y, 0.25f, 0.03f);  // through the other cube to the ground

  // Once the matrix allows it, they stack.
  Physics::IgnoreLayerCollision(kCubes, kCubes, false);
  high->transform()->SetPosition(Vec3(0, 1.5f, 0));
  ctx.StepSeconds(2.0f);
  EXPECT_NEAR(high->transform()->position().y, 0.75f, 0.05f);

  // Or when one of them moves to a layer that collides with cubes.
  Physics::IgnoreLayerCollision(kCubes, kCubes, true);
  high->transform()->SetPosition(Vec3(0, 1.5f, 0));
  ctx.StepSeconds(2.0f);
  ASSERT_NEAR(high->transform()->position().y, 0.25f, 0.03f);
  high->SetLayer(0);
  high->transform()->SetPosition(Vec3(0, 1.5f, 0));
  ctx.StepSeconds(2.0f);
  EXPECT_NEAR(high->transform()->position().y, 0.75f, 0.05f);
}

// Designer data: a vehicle template with a body, a box on the root and a
// trigger sphere on a child, on named layers, as the level templates write it.
TEST_F(PhysicsTest, BodiesAndCollidersLoadFromDesignerData) {
  ctx.Load(R"({"objects": [
    {"name": "Track", "layer": "Track", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Car", "layer": "Player", "position": [0, 1, 0], "scale": [2, 2, 2],
     "components": [
       {"type": "BoxCollider", "size": [0.5, 0.25, 0.5], "center": [0, 0.125, 0]},
       {"type": "Rigidbody", "mass": 3, "constraints": "FreezeRotation", "drag": 0.5}],
     "children": [{"name": "Sensor", "position": [0, 0, 1],
                   "components": [{"type": "SphereCollider", "radius": 0.25, "isTrigger": true}]}]}
  ]})");
  GameObject* car = scene().Find("Car");
  auto* rb = car->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 3.0f);
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeRotation);
  auto* sensor = scene().Find("Car/Sensor")->GetComponent<SphereCollider>();
  EXPECT_TRUE(sensor->isTrigger());
  EXPECT_EQ(sensor->attachedRigidbody(), rb);
  EXPECT_EQ(car->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
  // The scaled, raised box: 1 x 0.5 x 1, from y 1 to 1.5 while the car is at 1.
  Bounds b = car->GetComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.size().x, 1.0f, 1e-3f);
  EXPECT_NEAR(b.min().y, 1.0f, 1e-3f);
  EXPECT_NEAR(sensor->bounds().extents.x, 0.5f, 1e-3f);  // radius 0.25 at scale 2
  rb->AddTorque(Vec3(0, 50, 0), ForceMode::Impulse);
  ctx.StepSeconds(2.0f);
  EXPECT_NEAR(car->transform()->position().y, 0.0f, 0.03f);  // resting on the box's bottom face
  EXPECT_NEAR(Angle(car->transform()->rotation(), Identity()), 0.0f, 0.01f);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 13));
}

TEST_F(PhysicsTest, BadCollisionMatrixNamesFileAndField) {
  auto* world = PhysicsWorld::Current();
  ASSERT_NE(world, nullptr);
  try {
    world->LoadCollisionMatrix(R"({"ignoreCollisions": [["Cubes", "Nope"]]})", "engine/Layers.json");
    FAIL() << "expected a DataError";
  } catch (const DataError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("engine/Layers.json"), std::string::npos) << m;
    EXPECT_NE(m.find("ignoreCollisions[0]"), std::string::npos) << m;
    EXPECT_NE(m.find("Nope"), std::string::npos) << m;
  }
  EXPECT_THROW(world->LoadCollisionMatrix(R"({"ignoreCollisions": [["Cubes"]]})", "x"), DataError);
  // Layer numbers are not cut to 32 bits (4294967296 would be layer 0).
  EXPECT_THROW(world->LoadCollisionMatrix(R"({"ignoreCollisions": [[4294967296, 0]]})", "x"), DataError);
}

// No handler may run for an object destroyed (or marked for destruction)
// before its turn: handlers log what they do, and the log is checked.
TEST_F(PhysicsTest, DestroyingObjectsInsideContactHandlersIsSafe) {
  std::vector<std::string> log;
  auto destroyedBefore = [&](const std::string& name, size_t at) {
    for (size_t i = 0; i < at; ++i)
      if (log[i] == "kill " + name) return true;
    return false;
  };
  GameObject* ground = Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), kTrack);
  auto* groundHits = ground->AddComponent<CollisionCounter>();
  std::vector<Ref<GameObject>> cubes;
  for (int i = 0; i < 6; ++i) {
    GameObject* c = Box("Cube" + std::to_string(i), Vec3(static_cast<float>(i) * 2, 0.5f, 0), Vec3(0.5f), kCubes);
    Body(c);
    auto* cc = c->AddComponent<CollisionCounter>();
    std::string name = c->name();
    // Every third cube marks the ground for destruction.
    cc->onEnter = [&, name, i](const Collision& hit) {
      log.push_back("hit " + name);
      if (i % 3 == 2 && hit.gameObject) {
        log.push_back("kill " + hit.gameObject->name());
        Destroy(hit.gameObject);
      }
    };
    cubes.emplace_back(c);
  }
  // The ground wipes out the cube that hit it and the next one at once.
  groundHits->onEnter = [&](const Collision& hit) {
    log.push_back("hit Ground");
    for (size_t i = 0; i < cubes.size(); ++i)
      if (cubes[i] == hit.gameObject) {
        for (size_t k = i; k < std::min(i + 2, cubes.size()); ++k)
          if (GameObject* g = cubes[k].Get()) {
            log.push_back("kill " + g->name());
            scene().DestroyImmediate(g);
          }
        return;
      }
  };
  ctx.StepSeconds(1.0f);
  ASSERT_FALSE(log.empty());
  int kills = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].rfind("kill ", 0) == 0) ++kills;
    if (log[i].rfind("hit ", 0) == 0) {
      EXPECT_FALSE(destroyedBefore(log[i].substr(4), i)) << log[i] << " at " << i;
    }
  }
  EXPECT_GT(kills, 0);
  ctx.Step(2);

  // Triggers: the zone destroys whichever body did not just enter it.
  log.clear();
  GameObject* zone = Box("Zone", Vec3(0, 10, 0), Vec3(2), 0, true);
  auto* zc = zone->AddComponent<TriggerCounter>();
  GameObject* a = Box("A", Vec3(-0.4f, 10, 0), Vec3(0.5f));
  GameObject* b = Box("B", Vec3(0.4f, 10, 0), Vec3(0.5f));
  Ref<GameObject> ra(a), rb(b);
  for (GameObject* g : {a, b}) {
    Body(g, false);
    std::string name = g->name();
    g->AddComponent<TriggerCounter>()->onEnter = [&, name](Collider*) { log.push_back("hit " + name); };
  }
  zc->onEnter = [&](Collider* other) {
    log.push_back("hit Zone");
    GameObject* victim = other->gameObject() == ra.Get() ? rb.Get() : ra.Get();
    if (victim) {
      log.push_back("kill " + victim->name());
      scene().DestroyImmediate(victim);
    }
  };
  ctx.Step(2);
  EXPECT_EQ(zc->count, 1);
  EXPECT_NE(ra.IsAlive(), rb.IsAlive());
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].rfind("hit ", 0) == 0) {
      EXPECT_FALSE(destroyedBefore(log[i].substr(4), i)) << log[i];
    }
  }
}

TEST_F(PhysicsTest, RemovingTheBodyLeavesAStaticColliderAndPoolingReusesIt) {
  Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), kTrack);
  GameObject* block = Box("Block", Vec3(0, 0.5f, 0), Vec3(1), kBlocks);
  Rigidbody* rb = Body(block);
  ctx.Step(1);
  auto* world = PhysicsWorld::Current();
  EXPECT_EQ(world->bodyCount(), 1);
  EXPECT_EQ(world->staticColliderCount(), 1);
  scene().DestroyImmediate(rb);
  EXPECT_EQ(world->bodyCount(), 0);
  EXPECT_EQ(world->staticColliderCount(), 2);
  EXPECT_TRUE(Physics::Linecast(Vec3(0, 5, 0), Vec3(0, 0.6f, 0), LayerMask::Of(kBlocks)));
  // A cube dropped on the block now rests on it.
  GameObject* cube = Box("Cube", Vec3(0, 2, 0), Vec3(0.5f), kCubes);
  Rigidbody* crb = Body(cube);
  ctx.StepSeconds(2.0f);
  EXPECT_NEAR(cube->transform()->position().y, 1.25f, 0.05f);

  // Pooled: switched off and on again it keeps its Bullet body and falls anew.
  cube->SetActive(false);
  EXPECT_EQ(world->bodyCount(), 0);
  EXPECT_FALSE(Physics::CheckSphere(Vec3(0, 1.25f, 0), 0.1f, LayerMask::Of(kCubes)));
  cube->transform()->SetPosition(Vec3(5, 3, 0));
  cube->SetActive(true);
  EXPECT_EQ(world->bodyCount(), 1);
  crb->SetVelocity(Vec3(0));
  ctx.StepSeconds(2.0f);
  EXPECT_NEAR(cube->transform()->position().x, 5.0f, 0.01f);
  EXPECT_NEAR(cube->transform()->position().y, 0.25f, 0.05f);
}

// Pooled objects switched off keep their body parked inside Bullet: it
// touches nothing and shows up in no query, and it comes back where its
// transform is, with no new Bullet memory.
TEST_F(PhysicsTest, AParkedBodyTouchesNothingAndComesBackWhereItsTransformIs) {
  Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), kTrack);
  GameObject* cube = Box("Cube", Vec3(0, 0.25f, 0), Vec3(0.5f), kCubes);
  Rigidbody* rb = Body(cube);
  auto* hits = cube->AddComponent<CollisionCounter>();
  ctx.StepSeconds(1.0f);
  ASSERT_EQ(hits->count, 1);
  auto* world = PhysicsWorld::Current();
  const int pairsResting = world->overlappingPairCount();
  const Vec3 rest = cube->transform()->position();

  cube->SetActive(false);
  EXPECT_EQ(world->bodyCount(), 0);
  EXPECT_EQ(world->parkedBodyCount(), 1);
  EXPECT_EQ(world->overlappingPairCount(), pairsResting - 1);  // its pair with the ground is gone
  EXPECT_FALSE(Physics::CheckSphere(Vec3(0, 0.25f, 0), 0.5f, LayerMask::Of(kCubes)));
  EXPECT_FALSE(Physics::Linecast(Vec3(0, 5, 0), Vec3(0, 0.3f, 0), LayerMask::Of(kCubes)));
  // A body dropped through where it lay falls to the ground (on a layer that
  // would collide with it), and stepping leaves the parked one alone.
  GameObject* probe = Box("Probe", Vec3(0, 2, 0), Vec3(0.5f), 0);
  Body(probe);
  ctx.StepSeconds(1.5f);
  EXPECT_NEAR(probe->transform()->position().y, 0.25f, 0.05f);
  EXPECT_EQ(cube->transform()->position(), rest);
  scene().DestroyImmediate(probe);

  // Back at a new place, with the velocity it is given, and its landing is
  // a new contact.
  const int64_t systemBlocks = BulletMemory::Read().systemAllocations;
  cube->transform()->SetPosition(Vec3(4, 1, 0));
  cube->SetActive(true);
  EXPECT_EQ(world->parkedBodyCount(), 0);
  EXPECT_EQ(world->bodyCount(), 1);
  EXPECT_FALSE(rb->IsSleeping());
  EXPECT_EQ(rb->position(), Vec3(4, 1, 0));
  rb->SetVelocity(Vec3(3, 0, 0));
  ctx.Step(1);
  EXPECT_NEAR(cube->transform()->position().x, 4.05f, 0.002f);
  EXPECT_NEAR(rb->velocity().x, 3.0f, 0.01f);
  ctx.StepSeconds(1.5f);
  EXPECT_EQ(hits->count, 2);
  EXPECT_NEAR(cube->transform()->position().y, 0.25f, 0.05f);
  EXPECT_EQ(BulletMemory::Read().systemAllocations, systemBlocks) << "coming back took new Bullet memory";

  // Destroying a parked object, and the world going with parked bodies in it, are clean.
  cube->SetActive(false);
  scene().DestroyImmediate(cube);
  EXPECT_EQ(world->parkedBodyCount(), 0);
  GameObject* idle = Box("Idle", Vec3(0, 3, 0), Vec3(0.5f), kCubes);
  Body(idle);
  ctx.Step(1);
  idle->SetActive(false);
  EXPECT_EQ(world->parkedBodyCount(), 1);
}

// More touching pairs than Bullet's pool holds contact manifolds (8 192):
// those from beyond the pool report as the others do, once per landing and
// not again while resting, also when they are let go and made anew.
TEST_F(PhysicsTest, ContactsBeyondBulletsManifoldPoolReportOnceLikeTheOthers) {
  constexpr int kSide = 92, kCubesCount = kSide * kSide;  // 8 464
  auto* hits = Box("Ground", Vec3(0, -0.5f, 0), Vec3(60, 1, 60), kTrack)->AddComponent<CollisionCounter>();
  std::vector<GameObject*> cubes;
  for (int i = 0; i < kCubesCount; ++i) {
    const Vec3 at(static_cast<float>(i % kSide) * 0.5f - 23, 0.12f, static_cast<float>(i / kSide) * 0.5f - 23);
    cubes.push_back(Box("Cube", at, Vec3(0.2f), kCubes));
    Body(cubes.back());
  }
  ctx.StepSeconds(0.25f);
  EXPECT_EQ(hits->count, kCubesCount);
  ctx.StepSeconds(0.25f);
  EXPECT_EQ(hits->count, kCubesCount) << "resting cubes reported again";
  // Back to the pool and down again: the manifolds go, and the new ones
  // (from the pool, then from beyond it, taking the marks let go) report the
  // new landings.
  for (GameObject* c : cubes) c->SetActive(false);
  ctx.Step(1);
  for (GameObject* c : cubes) {
    c->transform()->SetPosition(c->transform()->position() + Vec3(0, 0.3f, 0));
    c->SetActive(true);
  }
  ctx.StepSeconds(0.5f);
  EXPECT_EQ(hits->count, 2 * kCubesCount);
}

// What changed while an object was idle is what comes back: a resized box,
// a body switched off (its collider returns as a static one), a collider
// switched off (the body returns without a shape).
TEST_F(PhysicsTest, ChangesMadeWhileParkedTakeEffectOnReturn) {
  Box("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20), kTrack);
  GameObject* a = Box("A", Vec3(0, 0.25f, 0), Vec3(0.5f), kCubes);
  GameObject* b = Box("B", Vec3(3, 0.25f, 0), Vec3(0.5f), kCubes);
  GameObject* c = Box("C", Vec3(-3, 0.25f, 0), Vec3(0.5f), kCubes);
  for (GameObject* go : {a, b, c}) Body(go);
  ctx.StepSeconds(0.5f);
  const float bRest = b->transform()->position().y;
  for (GameObject* go : {a, b, c}) go->SetActive(false);
  auto* world = PhysicsWorld::Current();
  ASSERT_EQ(world->parkedBodyCount(), 3);

  a->GetComponent<BoxCollider>()->SetSize(Vec3(1));
  b->GetComponent<Rigidbody>()->SetEnabled(false);
  c->GetComponent<BoxCollider>()->SetEnabled(false);
  for (GameObject* go : {a, b, c}) go->SetActive(true);
  EXPECT_EQ(world->parkedBodyCount(), 0);
  EXPECT_EQ(world->bodyCount(), 2);
  EXPECT_EQ(world->staticColliderCount(), 2);  // the ground and B
  ctx.StepSeconds(1.0f);
  EXPECT_NEAR(a->transform()->position().y, 0.5f, 0.05f);  // the bigger box rests higher
  EXPECT_TRUE(Physics::Linecast(Vec3(3, 5, 0), Vec3(3, 0.3f, 0), LayerMask::Of(kCubes)));
  EXPECT_EQ(b->transform()->position().y, bRest);
  EXPECT_LT(c->transform()->position().y, -1.0f);  // no shape: falls through the ground
}

// A parked body is out of the simulation but keeps what Bullet's steps did to
// it: the speed it was parked with, or was given while parked, runs down by
// its drag exactly as a free body's does, and a force put on it while parked
// is gone at the end of the step, as it would be in the world.
TEST_F(PhysicsTest, AParkedBodysSpeedRunsDownAsAFreeOnesAndItsForcesAreDropped) {
  const Vec3 v(5, 0, 0), w(0, 2, 0);
  auto make = [&](const char* name, float z) {
    GameObject* go = Box(name, Vec3(0, 5, z), Vec3(0.5f), kCubes);
    Rigidbody* rb = Body(go, false);
    rb->SetDrag(0.5f);
    rb->SetAngularDrag(0.3f);
    return rb;
  };
  Rigidbody* free = make("Free", 0);
  Rigidbody* parkedMoving = make("ParkedMoving", 10);
  Rigidbody* givenWhileParked = make("GivenWhileParked", 20);
  Rigidbody* pushedWhileParked = make("PushedWhileParked", 30);
  ctx.Step(1);
  givenWhileParked->gameObject()->SetActive(false);
  pushedWhileParked->gameObject()->SetActive(false);
  ctx.Step(1);  // parked a step ago, at rest
  for (Rigidbody* rb : {free, parkedMoving}) rb->SetVelocity(v), rb->SetAngularVelocity(w);
  parkedMoving->gameObject()->SetActive(false);
  ASSERT_EQ(PhysicsWorld::Current()->parkedBodyCount(), 3);
  givenWhileParked->SetVelocity(v);
  givenWhileParked->SetAngularVelocity(w);
  pushedWhileParked->AddForce(Vec3(0, 0, 500));
  ctx.Step(30);
  ASSERT_LT(free->velocity().x, v.x);
  for (Rigidbody* rb : {parkedMoving, givenWhileParked}) {
    EXPECT_EQ(rb->velocity(), free->velocity()) << rb->gameObject()->name();
    EXPECT_EQ(rb->angularVelocity(), free->angularVelocity()) << rb->gameObject()->name();
  }
  pushedWhileParked->gameObject()->SetActive(true);
  ctx.Step(1);
  EXPECT_EQ(pushedWhileParked->velocity(), Vec3(0.0f));
}

// Bullet's walks of every object skip parked ones by their place in its
// object list, which removals reshuffle: after bodies and colliders come and
// go around parked ones, every body that is in play still has its box
// updated (it lands on the ground instead of falling through it).
TEST_F(PhysicsTest, BodiesInPlayKeepLandingWhileOthersAreParkedAndObjectsComeAndGo) {
  Box("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), kTrack);
  std::vector<GameObject*> cubes;
  for (int i = 0; i < 8; ++i) {
    cubes.push_back(Box("Cube" + std::to_string(i), Vec3(static_cast<float>(i) * 2 - 8, 0.25f, 0), Vec3(0.5f), kCubes));
    Body(cubes.back());
  }
  GameObject* wall = Box("Wall", Vec3(0, 0.5f, 10), Vec3(1), kTrack);
  ctx.StepSeconds(0.5f);
  const Vec3 parkedAt = cubes[1]->transform()->position();
  for (int i : {1, 4, 6}) cubes[static_cast<size_t>(i)]->SetActive(false);
  scene().DestroyImmediate(cubes[0]);
  scene().DestroyImmediate(wall);
  ctx.Step(2);
  cubes[4]->transform()->SetPosition(Vec3(0, 3, 5));
  cubes[4]->SetActive(true);
  scene().DestroyImmediate(cubes[2]);
  GameObject* late = Box("Late", Vec3(6, 3, 5), Vec3(0.5f), kCubes);
  Body(late);
  ctx.Step(1);
  cubes[6]->transform()->SetPosition(Vec3(-6, 3, 5));
  cubes[6]->SetActive(true);
  for (GameObject* go : {cubes[3], cubes[5], cubes[7]})
    go->transform()->SetPosition(go->transform()->position() + Vec3(0, 3, 5));
  ctx.StepSeconds(2.0f);
  for (GameObject* go : {cubes[3], cubes[4], cubes[5], cubes[6], cubes[7], late})
    EXPECT_NEAR(go->transform()->position().y, 0.25f, 0.05f) << go->name();
  EXPECT_EQ(cubes[1]->transform()->position(), parkedAt);  // still parked, untouched
}

// Ray queries walk only the broadphase trees of the layers in their mask;
// whatever moved (by its transform, a kinematic move, gravity) or changed
// kind while parked must be found where it is now.
TEST_F(PhysicsTest, RayQueriesFindWhatMovedOrChangedKindWhileParked) {
  constexpr int kRising = 5, kFalling = 6;
  Box("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), kTrack);
  GameObject* wall = Box("Wall", Vec3(0, 0.5f, 5), Vec3(1), kWalls);
  GameObject* mover = Box("Mover", Vec3(-3, 0.5f, 10), Vec3(1), kBlocks);
  Body(mover, false)->SetIsKinematic(true);
  mover->AddComponent<KinematicMover>();
  // Made dynamic while parked: it falls once it is back.
  GameObject* faller = Box("Faller", Vec3(6, 3, 0), Vec3(0.5f), kFalling);
  Body(faller)->SetIsKinematic(true);
  // Made kinematic while parked: it is moved by hand once it is back.
  GameObject* riser = Box("Riser", Vec3(-6, 0.25f, 0), Vec3(0.5f), kRising);
  Body(riser);
  ctx.StepSeconds(0.5f);
  for (GameObject* go : {faller, riser}) go->SetActive(false);
  faller->GetComponent<Rigidbody>()->SetIsKinematic(false);
  riser->GetComponent<Rigidbody>()->SetIsKinematic(true);
  for (GameObject* go : {faller, riser}) go->SetActive(true);
  wall->transform()->SetPosition(Vec3(0, 0.5f, 15));
  ctx.StepSeconds(1.0f);
  riser->GetComponent<Rigidbody>()->MovePosition(Vec3(-6, 4, 0));
  ctx.StepSeconds(0.1f);

  const float moverX = mover->transform()->position().x;
  ASSERT_GT(moverX, -0.5f);  // about 1.5 units on
  struct Case {
    const char* what;
    Vec3 from, to;
    int layer;
    bool hits;
  };
  const Case cases[] = {
      {"the wall where it was put", Vec3(0, 0.5f, 12), Vec3(0, 0.5f, 18), kWalls, true},
      {"the wall where it was", Vec3(0, 0.5f, 2), Vec3(0, 0.5f, 8), kWalls, false},
      {"the kinematic mover where it went", Vec3(moverX, 3, 10), Vec3(moverX, 0.2f, 10), kBlocks, true},
      {"the kinematic mover where it started", Vec3(-3, 3, 10), Vec3(-3, 0.2f, 10), kBlocks, false},
      {"the faller on the ground", Vec3(6, 2, 0), Vec3(6, 0.1f, 0), kFalling, true},
      {"the faller where it hung", Vec3(4, 3, 0), Vec3(8, 3, 0), kFalling, false},
      {"the riser lifted", Vec3(-8, 4, 0), Vec3(-4, 4, 0), kRising, true},
      {"the riser where it lay", Vec3(-6, 2, 0), Vec3(-6, 0.1f, 0), kRising, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    EXPECT_EQ(Physics::Linecast(c.from, c.to, hit, LayerMask::Of(c.layer)), c.hits);
  }
}

}  // namespace
