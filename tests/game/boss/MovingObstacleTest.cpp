// Moving obstacles: the sweep-and-rest cycle, turning by period, timers that
// run while still, the way home, the set-off sounds, and pushing through
// physics when the obstacle has a body.
#include <gtest/gtest.h>

#include <string>

#include "TestContext.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Rigidbody.h"
#include "game/boss/MovingObstacle.h"

using Engine::Vec3;

namespace {

class MovingObstacleTest : public ::testing::Test {
 protected:
  MovingObstacle* Load(const std::string& fields, const std::string& extra = "") {
    ctx.Load(R"({"objects": [{"name": "Bar", "position": [0, 0, 10], "components": [{"type": "AudioSource"},
      {"type": "MovingObstacle", )" +
             fields + "}" + extra + "]}]}");
    go = ctx.scene().Find("Bar");
    return go->GetComponent<MovingObstacle>();
  }
  TestKit::TestContext ctx;
  Engine::GameObject* go = nullptr;
};

TEST_F(MovingObstacleTest, SweepsTwoSecondsRestsOneAndBackInASixSecondCycle) {
  Load(R"("isMoving": true, "movePeriod": 2, "_forwardPause": 1, "_backwardPause": 1, "randomStartPosition": false,
    "moveAmplitude": [3, 0, 0], "_playSoundOnForward": true, "_playSoundOnBack": true,
    "_forwardSound": "Ball", "_backSound": "Ball")");
  const int64_t playsBefore = Engine::Audio::PlayCount();
  struct Row {
    float time, x;
    const char* phase;
  };
  const Row rows[] = {
      {1.0f, 0, "half way out"},       {1.9f, -2.97f, "near the far end"}, {2.5f, -3, "resting at the far end"},
      {2.95f, -3, "still resting"},    {4.0f, 0, "half way back"},         {5.5f, 3, "resting at home + amplitude"},
      {7.0f, 0, "half way out again"},
  };
  float now = 0;
  for (const Row& r : rows) {
    ctx.StepSeconds(r.time - now);
    now = r.time;
    EXPECT_NEAR(go->transform()->localPosition().x, r.x, 0.1f) << r.phase << " at " << r.time << " s";
    EXPECT_EQ(go->transform()->localPosition().z, 10.0f);
  }
  // Two set-offs after a rest (at 3 s and at 6 s), one sound each.
  EXPECT_EQ(Engine::Audio::PlayCount() - playsBefore, 2);
}

TEST_F(MovingObstacleTest, PeriodTurnIsMeasuredFromTheRotationAtCreation) {
  ctx.Load(R"({"objects": [{"name": "Blade", "rotation": [0, 30, 0], "components": [{"type": "MovingObstacle",
    "isRotating": true, "_useRotationPeriod": true, "rotatePeriod": 4, "rotateAxis": [0, 1, 0]}]}]})");
  Engine::Transform* t = ctx.scene().Find("Blade")->transform();
  // The random start angle is drawn, then overridden by the first frame.
  ctx.StepSeconds(1.0f);
  EXPECT_NEAR(Engine::Angle(t->localRotation(), Engine::Euler(0, 120, 0)), 0.0f, 1.0f);
  ctx.StepSeconds(3.0f);  // a whole period: back where it began
  EXPECT_NEAR(Engine::Angle(t->localRotation(), Engine::Euler(0, 30, 0)), 0.0f, 1.0f);
}

TEST_F(MovingObstacleTest, StillObstacleKeepsItsTimersAndStopMovingGoesHome) {
  MovingObstacle* still = Load(R"("movePeriod": 0.5, "_forwardPause": 0.2, "moveAmplitude": [2, 0, 0])");
  ctx.StepSeconds(0.4f);
  EXPECT_EQ(go->transform()->localPosition(), Vec3(0, 0, 10));
  EXPECT_GT(still->moveTime(), 0.3f);  // the timers still run
  ctx.StepSeconds(0.3f);
  EXPECT_TRUE(still->paused());

  ctx.Load(R"({"objects": [{"name": "Spinner", "position": [1, 0, 5], "rotation": [0, 45, 0], "components": [
    {"type": "MovingObstacle", "isMoving": true, "isRotating": true, "rotateSpeed": 90,
     "moveAmplitude": [0, 0, 2]}]}]})");
  Engine::Transform* t = ctx.scene().Find("Spinner")->transform();
  auto* spinner = t->gameObject()->GetComponent<MovingObstacle>();
  ctx.StepSeconds(0.7f);
  spinner->StopMoving();
  ctx.StepSeconds(0.5f);
  EXPECT_EQ(t->localPosition(), Vec3(1, 0, 5));
  EXPECT_EQ(t->localRotation(), Engine::Identity());  // no rotation at all, not the one it was made with
}

TEST_F(MovingObstacleTest, ABodySweepsAndTurnsThroughPhysicsAndPushesLooseCubes) {
  // A kinematic bar on the track's level sweeps through a resting cube.
  ctx.Load(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "scale": [20, 1, 20], "components": [{"type": "BoxCollider"}]},
    {"name": "Cube", "position": [0, 0.25, 0], "scale": [0.5, 0.5, 0.5], "components": [{"type": "BoxCollider"},
      {"type": "Rigidbody", "mass": 0.5}]},
    {"name": "Bar", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider", "size": [0.6, 1, 3]},
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "MovingObstacle", "isMoving": true, "isRotating": true, "rotateSpeed": 90, "movePeriod": 1,
       "moveAmplitude": [-3, 0, 0], "randomStartPosition": false, "randomStartRotation": false}]}]})");
  Engine::Transform* bar = ctx.scene().Find("Bar")->transform();
  Engine::Transform* cube = ctx.scene().Find("Cube")->transform();
  ctx.StepSeconds(0.3f);
  EXPECT_LT(bar->position().x, -0.5f);  // the body follows the sweep, starting at home - 3
  ctx.StepSeconds(0.6f);
  EXPECT_GT(bar->position().x, 1.5f);
  EXPECT_GT(cube->position().x, 0.8f);  // swept along, not passed through
  // The body turned as well: about 90 degrees a second.
  EXPECT_NEAR(Engine::Angle(bar->rotation(), Engine::Identity()), 81.0f, 6.0f);
}

}  // namespace

namespace {

TEST_F(MovingObstacleTest, ReachCoversTheWholeSweepAndEveryAngle) {
  ctx.Load(R"({"objects": [{"name": "Rig", "position": [2, 0, 40], "children": [
    {"name": "Bar", "position": [-1, 0, 0], "components": [{"type": "MovingObstacle", "isMoving": true,
      "moveAmplitude": [1.5, 0, 0], "randomStartPosition": false}]},
    {"name": "Blade", "position": [1, 0, 5], "components": [{"type": "MovingObstacle", "isRotating": true,
      "isMoving": true, "moveAmplitude": [0.5, 0, 0]}]}]}]})");
  const auto* bar = ctx.scene().Find("Rig/Bar")->GetComponent<MovingObstacle>();
  const auto* blade = ctx.scene().Find("Rig/Blade")->GetComponent<MovingObstacle>();
  ctx.StepSeconds(0.3f);
  float lo = 0, hi = 0;
  // A part 1 wide centred on the bar, wherever the bar is now: home x 1, +-1.5, +-0.5.
  const Vec3 barNow = ctx.scene().Find("Rig/Bar")->transform()->position();
  bar->ReachX(barNow, Vec3(0.5f, 0.2f, 0.2f), lo, hi);
  EXPECT_NEAR(lo, -1.0f, 1e-4f);
  EXPECT_NEAR(hi, 3.0f, 1e-4f);
  // A blade arm of half length 1.2 about the pivot: every angle, plus the sweep.
  const Vec3 pivot = ctx.scene().Find("Rig/Blade")->transform()->position();
  blade->ReachX(pivot, Vec3(1.2f, 0.2f, 0.0f), lo, hi);
  EXPECT_NEAR(lo, 3.0f - 0.5f - 1.2f, 0.02f);
  EXPECT_NEAR(hi, 3.0f + 0.5f + 1.2f, 0.02f);
}

}  // namespace

// The bot plans with PositionAhead: from points all over the cycle (3.65 s:
// sweeps of 1.3 s, rests of 0.45 and 0.6), what it foretells for 0.3 to
// 2.5 s on is where the bar then is, within about a frame's travel.
TEST_F(MovingObstacleTest, PositionAheadForetellsTheSweepThroughRestsAndTurns) {
  auto* bar = Load(R"("isMoving": true, "movePeriod": 1.3, "_forwardPause": 0.45, "_backwardPause": 0.6,
    "randomStartPosition": false, "moveAmplitude": [1.25, 0, 0])");
  const float aheads[] = {0.3f, 0.9f, 1.7f, 2.5f};
  float now = 0;
  for (float start : {0.2f, 3.05f, 6.3f, 9.9f, 13.0f}) {
    ctx.StepSeconds(start - now);
    now = start;
    Vec3 foretold[4];
    for (int i = 0; i < 4; ++i) foretold[i] = bar->PositionAhead(aheads[i]);
    for (int i = 0; i < 4; ++i) {
      ctx.StepSeconds(start + aheads[i] - now);
      now = start + aheads[i];
      EXPECT_NEAR(foretold[i].x, go->transform()->position().x, 0.12f)
          << "from " << start << " s, " << aheads[i] << " s on";
      EXPECT_EQ(foretold[i].z, 10.0f);
    }
  }
}
