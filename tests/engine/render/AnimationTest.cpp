// The animator state machine, clips and simple looping animations.
#include <gtest/gtest.h>

#include "TestContext.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Animation.h"

using namespace Engine;

namespace {

// Times outside the keys clamp to the end values: -1 gives the first key and 9 the last. Between
// keys the value is interpolated, so 1.5 is halfway from y 0 to y 20 and gives 10. The numbers
// chosen are exact in binary, which lets the check use plain equality.
TEST(AnimationClip, SamplesLinearlyAndHoldsTheEnds) {
  std::vector<Vec3Key> keys = {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {2, {10, 20, 0}}};
  struct Case {
    float t;
    Vec3 expected;
  } cases[] = {{-1, {0, 0, 0}}, {0.25f, {2.5f, 0, 0}}, {1, {10, 0, 0}}, {1.5f, {10, 10, 0}}, {9, {10, 20, 0}}};
  for (const Case& c : cases) EXPECT_EQ(AnimationClip::Sample(keys, c.t), c.expected) << c.t;
}

class AnimatorTest : public ::testing::Test {
 protected:
  // The clips are registered before the scene that names them is loaded. Run moves Body from y 0
  // to 1 and LevelUp from 2 to 3, so the height alone tells which clip is playing and how far it
  // has got.
  void SetUp() override {
    auto clip = [](const char* name, float length, bool loop, std::vector<Vec3Key> position) {
      auto c = std::make_unique<AnimationClip>();
      c->SetName(name);
      c->length = length;
      c->loop = loop;
      // The position keys go in the first slot. The two empty lists leave Body's other channels
      // without keys.
      c->curves.push_back({"Body", std::move(position), {}, {}});
      Assets::AddResource("animations", std::move(c));
    };
    clip("Idle", 1, true, {{0, {0, 0, 0}}});
    clip("Run", 1, true, {{0, {0, 0, 0}}, {1, {0, 1, 0}}});
    clip("LevelUp", 0.5f, false, {{0, {0, 2, 0}}, {0.5f, {0, 3, 0}}});
    // Parameters with no type are used as bools. The exit time is a fraction of the clip: 1 means
    // all of LevelUp's 0.5 s.
    ctx.Load(R"({"objects": [{"name": "Vehicle", "children": [{"name": "Body"}], "components": [{"type": "Animator",
      "parameters": [{"name": "IsRun"}, {"name": "IsLeftTurn"}, {"name": "LevelUp", "type": "Trigger"}],
      "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Run", "clip": "Run"}, {"name": "LevelUp", "clip": "LevelUp"}],
      "transitions": [
        {"from": "Idle", "to": "Run", "conditions": [{"parameter": "IsRun"}], "duration": 0},
        {"from": "Run", "to": "Idle", "conditions": [{"parameter": "IsRun", "mode": "IfNot"}], "duration": 0.2},
        {"from": "Any", "to": "LevelUp", "conditions": [{"parameter": "LevelUp"}], "duration": 0},
        {"from": "LevelUp", "to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0}]}]}]})");
    anim = ctx.scene().Find("Vehicle")->GetComponent<Animator>();
    body = ctx.scene().Find("Vehicle/Body")->transform();
  }
  TestKit::TestContext ctx;
  Animator* anim = nullptr;
  Transform* body = nullptr;
};

TEST_F(AnimatorTest, BoolsDriveTransitionsAndTheStateClipMovesTheModel) {
  EXPECT_EQ(anim->currentStateName(), "Idle");
  anim->SetBool("IsRun", true);
  EXPECT_TRUE(anim->GetBool("IsRun"));
  ctx.Step();
  EXPECT_EQ(anim->currentStateName(), "Run");
  // Run climbs one unit per second, so half a second gives about 0.5. The tolerance leaves room
  // for the step already taken.
  ctx.StepSeconds(0.5f);
  EXPECT_NEAR(body->localPosition().y, 0.5f, 0.05f);
  anim->SetBool("IsRun", false);
  ctx.Step();
  // The target state is reported as current from the start of the cross-fade, not from its end.
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_TRUE(anim->IsInTransition());  // cross-fading back over 0.2 s
  ctx.StepSeconds(0.3f);
  EXPECT_FALSE(anim->IsInTransition());
  EXPECT_NEAR(body->localPosition().y, 0, 1e-4f);
}

// LevelUp is entered from Run through the "Any" transition. A quarter second into the clip is
// halfway from 2 to 3, hence 2.5.
TEST_F(AnimatorTest, TriggerFiresOnceAndExitTimeReturnsToIdle) {
  anim->SetBool("IsRun", true);
  ctx.Step();
  anim->SetTrigger("LevelUp");
  ctx.Step();
  EXPECT_EQ(anim->currentStateName(), "LevelUp");
  ctx.StepSeconds(0.25f);
  EXPECT_EQ(anim->currentStateName(), "LevelUp");  // the trigger was used up: no restart
  EXPECT_NEAR(body->localPosition().y, 2.5f, 0.1f);
  // 0.25 + 0.3 s is more than the 0.5 s clip, so the exit time has passed. Idle or Run may be
  // current by now, so only LevelUp is ruled out.
  ctx.StepSeconds(0.3f);
  EXPECT_NE(anim->currentStateName(), "LevelUp");
  // IsRun is still set, so Idle hands straight over to Run.
  ctx.Step();
  EXPECT_EQ(anim->currentStateName(), "Run");
}

TEST_F(AnimatorTest, UnknownParametersAreIgnored) {
  anim->SetBool("NoSuchThing", true);
  anim->SetTrigger("IsRun");  // a bool, not a trigger: still sets it
  EXPECT_FALSE(anim->GetBool("NoSuchThing"));
  ctx.Step();
  EXPECT_EQ(anim->currentStateName(), "Run");
  // Play reports whether the state exists, and accepts Idle even though IsRun is still set.
  EXPECT_TRUE(anim->Play("Idle"));
  EXPECT_FALSE(anim->Play("Flying"));
}

// The component plays its clip on load, without a call to Play. At 1.25 s the one-second clip has
// wrapped to 0.25, and a quarter of the way to z 4 is 1.
TEST(SimpleAnimation, LoopsAndStopsWhereItIs) {
  TestKit::TestContext ctx;
  auto c = std::make_unique<AnimationClip>();
  c->SetName("Roll");
  c->curves.push_back({"", {}, {{0, {0, 0, 0}}, {1, {360, 0, 0}}}, {}});
  c->curves.push_back({"", {{0, {0, 0, 0}}, {1, {0, 0, 4}}}, {}, {}});
  Assets::AddResource("animations", std::move(c));
  ctx.Load(R"({"objects": [{"name": "Track", "components": [{"type": "SimpleAnimation", "clip": "Roll"}]}]})");
  auto* a = ctx.scene().Find("Track")->GetComponent<SimpleAnimation>();
  Transform* t = a->transform();
  ctx.StepSeconds(1.25f);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_NEAR(t->localPosition().z, 1.0f, 0.1f);  // wrapped to a quarter of the clip
  a->Stop();
  // Read after Stop, so the next check shows that time no longer moves the object.
  float z = t->localPosition().z;
  ctx.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(t->localPosition().z, z);
  EXPECT_FALSE(a->Play("Missing"));
}

}  // namespace
