// Bullets in flight: the per-frame sweep against walls and stand-in
// colliders, ricochets and their window, and the registry's stops.
#include <gtest/gtest.h>

#include <vector>

#include "common/RixPool.h"
#include "core/Controllers.h"
#include "core/GameTestContext.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "game/play/Destructor.h"
#include "game/play/GameController.h"
#include "game/shooting/Bullet.h"

using namespace BaseCore;
using Engine::Vec3;
using Game::Bullet;
using Game::BulletsController;

namespace {

// Walls at x = +-3.5 (inner faces) as in the level, a solid collider on the
// blocks' layer that is not a block, and a destructor far ahead.
const char* kTrack = R"({"objects": [
  {"name": "Pool", "components": [{"type": "RixPool", "templateDatas": [{"template": "shooting/BulletFront", "initPoolSize": 8}]}]},
  {"name": "Bullets", "components": [{"type": "BulletsController"}]},
  {"name": "Game", "components": [{"type": "GameController"}]},
  {"name": "BoundLeft", "layer": "Bounds", "position": [-3.75, 1, 0],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.5, 4, 400]}, {"type": "RecochetBound", "_vectorCollision": "left"}]},
  {"name": "BoundRight", "layer": "Bounds", "position": [3.75, 1, 0],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.5, 4, 400]}, {"type": "RecochetBound", "_vectorCollision": "right"}]},
  {"name": "StandIn", "layer": "Blocks", "position": [0, 0.5, 6], "components": [{"type": "BoxCollider", "size": [1, 1, 0.05]}]},
  {"name": "End", "position": [0, 0, 60], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [40, 20, 0.1]}, {"type": "Destructor"}]}
]})";

class BulletsTest : public ::testing::Test {
 protected:
  // The frame length is a parameter so that LongFrameBulletsTest can run the same scene with much
  // longer frames. It must be known here because ctx is built before SetUp runs.
  explicit BulletsTest(float dt = 1.0f / 60.0f) : ctx(dt) {}
  void SetUp() override {
    ctx.Load(kTrack);
    bullets = ctx.scene().Find("Bullets")->GetComponent<BulletsController>();
    Controllers::Bullets = bullets;
    Controllers::Game = ctx.scene().Find("Game")->GetComponent<Game::GameController>();
    // The same template the scene's pool is filled with, so Idle counts the very bullets that Fire
    // takes out.
    bulletTemplate = Engine::TemplateRef(Engine::Assets::GetTemplate("shooting/BulletFront"));
  }

  // The shooter's calling order: create, place, velocity and power, start, register.
  Bullet* Fire(Vec3 position, Vec3 velocity, int ricochets = 0,
               BaseCore::BulletType type = BaseCore::BulletType::Player) {
    Bullet* b = bullets->CreateBullet(bulletTemplate);
    b->Transform()->SetPosition(position);
    b->Velocity = velocity;
    b->ShootingPower = 1;
    b->CountRecochet = ricochets;
    b->Type = type;
    b->StartMove();
    bullets->AddActiveBullets(b);
    return b;
  }
  // Bullets waiting in the pool for this template: 8 after loading, one fewer for each bullet in
  // flight.
  size_t Idle() const { return SimplePool::RixPool::Instance()->IdleCount(bulletTemplate); }

  TestKit::GameTestContext ctx;
  BulletsController* bullets = nullptr;
  Engine::TemplateRef bulletTemplate;
};

TEST_F(BulletsTest, ShotStraightAheadMovesVelocityTimesGameTime) {
  Bullet* b = Fire(Vec3(0, 1.5f, 0), Vec3(0, 0, 10));  // over the stand-in
  ctx.Step(60);
  // 60 frames of 1/60 s at 10 units/s make 10 units.
  EXPECT_NEAR(b->Transform()->position().z, 10.0f, 1e-3f);
  EXPECT_NEAR(b->Transform()->position().x, 0.0f, 1e-5f);
  // It looks where it flies.
  EXPECT_NEAR(b->Transform()->forward().z, 1.0f, 1e-5f);
}

TEST_F(BulletsTest, TwoRicochetsThenTheThirdWallEndsIt) {
  Bullet* b = Fire(Vec3(0, 0.5f, 0), Vec3(12, 0, 2), 2);
  std::vector<float> signs;
  for (int frame = 0; frame < 240 && b->IsLive(); ++frame) {
    const float before = b->Velocity.x;
    ctx.Step();
    // A change of sign in x marks a ricochet. The IsLive check keeps the frame that ends the
    // bullet out of the list.
    if (b->IsLive() && (before > 0) != (b->Velocity.x > 0)) signs.push_back(b->Velocity.x);
    // Checked after every frame, so a bullet that slips behind a wall and comes back later still
    // fails.
    ASSERT_LT(std::abs(b->Transform()->position().x), 3.5f + 0.05f) << "left the track at frame " << frame;
  }
  ASSERT_EQ(signs.size(), 2u);
  EXPECT_LT(signs[0], 0) << "the right wall turns it left";
  EXPECT_GT(signs[1], 0) << "the left wall turns it right";
  EXPECT_FALSE(b->IsLive());
  EXPECT_EQ(bullets->ActiveCount(), 0u);
  // All eight are idle again, so the bullet went back to the pool when the third wall ended it.
  EXPECT_EQ(Idle(), 8u);
}

// A side wall sets the direction of x and does not simply flip it: right gives -|x| and left gives
// +|x|, so a bullet already flying away from the wall keeps its course. Top and bottom leave the
// velocity alone.
TEST_F(BulletsTest, RicochetTable) {
  struct Case {
    BaseCore::CollisionVector side;
    Vec3 in, out;
  } cases[] = {
      {BaseCore::CollisionVector::right, {3, 0, 5}, {-3, 0, 5}},
      {BaseCore::CollisionVector::right, {-3, 0, 5}, {-3, 0, 5}},
      {BaseCore::CollisionVector::left, {-3, 0, 5}, {3, 0, 5}},
      {BaseCore::CollisionVector::left, {3, 0, 5}, {3, 0, 5}},
      {BaseCore::CollisionVector::top, {3, 1, 5}, {3, 1, 5}},
      {BaseCore::CollisionVector::bottom, {-3, -1, 5}, {-3, -1, 5}},
  };
  for (const Case& c : cases) {
    Bullet* b = Fire(Vec3(0, 9, 0), c.in, 2);
    b->Recochet(c.side);
    EXPECT_EQ(b->Velocity, c.out);
    EXPECT_EQ(b->CountRecochet, 1) << "every side uses up one ricochet";
    // One ricochet is left, yet the answer is no, because the window after the last contact is
    // still open.
    EXPECT_FALSE(b->CanRicochet());
    b->Die(true);
  }
}

TEST_F(BulletsTest, SecondContactWithinTheWindowIsIgnoredFromTriggerAndSweep) {
  auto* right = ctx.scene().Find("BoundRight")->GetComponent<Game::RecochetBound>();
  // One frame at 30 units/s is 0.5 units, from x 3.1 to 3.6, which crosses the wall's inner face
  // at 3.5.
  Bullet* b = Fire(Vec3(3.1f, 0.5f, 0), Vec3(30, 0, 0), 3);
  // The collider gives OnTriggerEnter something to receive; the test calls the handler by hand
  // with it.
  auto* body = b->gameObject()->AddComponent<Engine::SphereCollider>();
  body->SetRadius(0.01f);
  body->SetIsTrigger(true);
  ctx.Step();  // the sweep reflects it at the wall
  ASSERT_EQ(b->CountRecochet, 2);
  ASSERT_LT(b->Velocity.x, 0);
  right->OnTriggerEnter(body);  // the trigger sees the same contact
  EXPECT_EQ(b->CountRecochet, 2);
  EXPECT_LT(b->Velocity.x, 0);
  // Sent back at the wall within the window: the sweep ignores it too.
  b->Velocity.x = 30;
  // The velocity points at the wall again, so only the window keeps the count at 2.
  ctx.Step();
  EXPECT_EQ(b->CountRecochet, 2);
  // Past the window the trigger counts again; without ricochets left it ends it.
  ctx.StepSeconds(0.12f);
  b->CountRecochet = 0;
  right->OnTriggerEnter(body);
  EXPECT_FALSE(b->IsLive());
}

TEST_F(BulletsTest, NonBlockColliderOnTheBlockLayerLetsTheBulletThrough) {
  Bullet* b = Fire(Vec3(0, 0.5f, 4), Vec3(0, 0, 20));
  ctx.Step(30);
  EXPECT_TRUE(b->IsLive());
  EXPECT_GT(b->Transform()->position().z, 6.5f);
}

TEST_F(BulletsTest, PausedGameMovesNothing) {
  // The first frame that moved this bullet would take it into the right wall, so a leak in either
  // kind of pause shows up in both the position and the ricochet count.
  Bullet* b = Fire(Vec3(3.1f, 0.5f, 0), Vec3(30, 0, 0), 1);
  Engine::Time::SetTimeScale(0);
  ctx.Step(30);
  // The clock is restored before the flag is set, so that the second half tests the flag alone.
  Engine::Time::SetTimeScale(1);
  Controllers::Game->SetGamePause(true);  // the settings menu: the clock runs, play holds
  ctx.Step(30);
  EXPECT_EQ(b->Transform()->position(), Vec3(3.1f, 0.5f, 0));
  EXPECT_EQ(b->CountRecochet, 1);
  Controllers::Game->SetGamePause(false);
  ctx.Step();
  EXPECT_EQ(b->CountRecochet, 0) << "and flies on when play resumes";
}

TEST_F(BulletsTest, DestructorEndsABulletOnceEvenWhenItIsAlsoOnTheCubesLayer) {
  auto* end = ctx.scene().Find("End")->GetComponent<Game::Destructor>();
  Bullet* b = Fire(Vec3(0, 9, 0), Vec3(0, 0, 1));
  b->gameObject()->SetLayer(12);
  auto* body = b->gameObject()->AddComponent<Engine::SphereCollider>();
  // Taken after Fire, so the bullet in flight is not included and its return adds exactly one.
  const size_t idle = Idle();
  end->OnTriggerEnter(body);
  EXPECT_FALSE(b->IsLive());
  EXPECT_EQ(bullets->ActiveCount(), 0u);
  EXPECT_EQ(Idle(), idle + 1) << "returned to the pool exactly once";
  b->Die(true);  // a late second ender changes nothing
  EXPECT_EQ(Idle(), idle + 1);
  // And the border sweep finds the destructor by itself.
  Bullet* far = Fire(Vec3(0, 1, 59.5f), Vec3(0, 0, 60));
  // One frame at 60 units/s is 1 unit, from z 59.5 to 60.5, across the destructor's thin box at
  // 60.
  ctx.Step();
  EXPECT_FALSE(far->IsLive());
}

TEST_F(BulletsTest, StopAllEnemyBulletsStopsThreeInARowAndKeepsThePlayers) {
  Bullet* p1 = Fire(Vec3(0, 9, 0), Vec3(0, 0, 1));
  Bullet* e[3];
  // Three enemies side by side in the registry catch a loop that skips the neighbour of an entry
  // it has just removed.
  for (Bullet*& x : e) x = Fire(Vec3(0, 9, 0), Vec3(0, 0, -1), 0, BaseCore::BulletType::Enemy);
  Bullet* p2 = Fire(Vec3(0, 9, 0), Vec3(0, 0, 1));
  bullets->StopAllEnemyBullets();
  for (Bullet* x : e) EXPECT_FALSE(x->IsLive());
  EXPECT_TRUE(p1->IsLive());
  EXPECT_TRUE(p2->IsLive());
  ASSERT_EQ(bullets->ActiveCount(), 2u);
  for (const auto& ref : bullets->ActiveBullets()) EXPECT_EQ(ref->Type, BaseCore::BulletType::Player);
}

TEST_F(BulletsTest, StopAllBulletsEmptiesTheRegistryIncludingEntriesDestroyedBehindItsBack) {
  std::vector<Bullet*> fired;
  for (int i = 0; i < 5; ++i) fired.push_back(Fire(Vec3(0, 9, 0), Vec3(0, 0, 1)));
  // The object goes without Die being called, so the registry isn't told, yet ActiveCount must no
  // longer include it.
  ctx.scene().DestroyImmediate(fired[1]->gameObject());
  EXPECT_EQ(bullets->ActiveCount(), 4u);
  bullets->StopAllBullets();
  EXPECT_EQ(bullets->ActiveCount(), 0u);
  // Five of the eight were fired, leaving 3; the four live ones come back, which makes 7.
  EXPECT_EQ(Idle(), 7u) << "every live bullet back in the pool, the destroyed one gone";
  // The pool hands them out again, each once.
  for (int i = 0; i < 7; ++i) Fire(Vec3(0, 9, 0), Vec3(0, 0, 1));
  EXPECT_EQ(bullets->ActiveCount(), 7u);
  EXPECT_EQ(Idle(), 0u);
}

// A long frame (the clock caps a frame at 1/3 s, as after a resume) and a
// fast bullet: the sweep still finds the thin wall.
class LongFrameBulletsTest : public BulletsTest {
 protected:
  LongFrameBulletsTest() : BulletsTest(1.0f / 3.0f) {}
};

TEST_F(LongFrameBulletsTest, FastBulletNeverPassesTheWall) {
  // A frame of 1/3 s at 90 units/s spans 30 units, while the wall is only 0.5 thick. A test of the
  // end position alone would miss it.
  Bullet* b = Fire(Vec3(0, 0.5f, 0), Vec3(90, 0, 0));
  ctx.Step();
  EXPECT_FALSE(b->IsLive()) << "x after the frame: " << b->Transform()->position().x;
  // The same speed towards the left wall, now with one ricochet to spend, so it must survive, turn
  // to the right and stay inside the track.
  Bullet* r = Fire(Vec3(0, 0.5f, 0), Vec3(-90, 0, 1), 1);
  ctx.Step();
  EXPECT_TRUE(r->IsLive());
  EXPECT_GT(r->Velocity.x, 0);
  EXPECT_GT(r->Transform()->position().x, -3.5f);
}

}  // namespace
