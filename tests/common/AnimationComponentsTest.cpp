// The small interface animations: fade-in on enable, the press squeeze, the
// looping pulse.
#include <gtest/gtest.h>

#include "TestContext.h"
#include "common/AppearOf.h"
#include "common/ButtonAnimation.h"
#include "common/PulseObjectAnimation.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"

using namespace Engine;

namespace {

// Each test gets its own context holding three animated objects under one canvas, so no animation
// state passes between tests.
class AnimationComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Dim", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [0.1, 0.2, 0.3, 0.8]},
        {"type": "AppearOfImage", "_endValue": 0.8, "_duration": 0.5}]},
      {"name": "Button", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "ButtonAnimation"}]},
      {"name": "Pulse", "components": [{"type": "RectTransform"}, {"type": "PulseObjectAnimation"}]}]}]})");
  }
  // The time scale is global and one test sets it to 0; left there, it would freeze scaled
  // animations in later tests.
  void TearDown() override { Time::SetTimeScale(1); }
  GameObject* Obj(const char* name) { return ctx.scene().Find(std::string("Canvas/") + name); }
  TestKit::TestContext ctx;
  PointerEventData e;
};

TEST_F(AnimationComponentsTest, FadeInRestartsFromClearInItsOwnColourOnEveryEnable) {
  Image* dim = Obj("Dim")->GetComponent<Image>();
  // Clear before the first step, because loading has already run OnEnable.
  EXPECT_EQ(dim->color.a, 0.0f);
  ctx.StepSeconds(0.6f);
  EXPECT_NEAR(dim->color.a, 0.8f, 1e-4f);
  Obj("Dim")->SetActive(false);
  Obj("Dim")->SetActive(true);
  EXPECT_EQ(dim->color.a, 0.0f);
  EXPECT_FLOAT_EQ(dim->color.g, 0.2f);
  // Half of the 0.5 s fade, so the alpha must lie strictly between its two ends.
  ctx.StepSeconds(0.25f);
  EXPECT_GT(dim->color.a, 0.1f);
  EXPECT_LT(dim->color.a, 0.8f);
}

TEST_F(AnimationComponentsTest, PressSqueezesOnRealTimeAndADragOffReleasesOnce) {
  auto* button = Obj("Button")->GetComponent<ButtonAnimation>();
  Transform* t = Obj("Button")->transform();
  Time::SetTimeScale(0);  // works in the pause pop-up
  button->OnPointerDown(e);
  ctx.StepSeconds(0.15f);
  EXPECT_NEAR(t->localScale().x, 0.95f, 1e-4f);
  button->OnPointerExit(e);  // the finger slides off: the release plays
  EXPECT_FALSE(button->_isDown);
  ctx.StepSeconds(0.2f);
  // The release began at the pointer exit, and 0.2 s of it have passed.
  button->OnPointerUp(e);  // nothing left to release: the 0.4 s return is not restarted
  // 0.45 s since the exit, past the 0.4 s return. Had the pointer-up restarted it, only 0.25 s
  // would have run and the scale would still be short of 1.
  ctx.StepSeconds(0.25f);
  EXPECT_FLOAT_EQ(t->localScale().x, 1.0f);
}

TEST_F(AnimationComponentsTest, PulseGrowsBySizeEndAndRestartsFromOneWhenEnabledAgain) {
  Transform* t = Obj("Pulse")->transform();
  ctx.StepSeconds(0.5f);  // one half of the yoyo: 1 -> 1.2
  EXPECT_NEAR(t->localScale().x, 1.2f, 0.02f);
  // At 0.75 s the pulse is on its way back from 1.2, so it is disabled between its two ends. That
  // makes the later jump to exactly 1 proof of a restart rather than of a scale that was there
  // already.
  ctx.StepSeconds(0.25f);
  Obj("Pulse")->SetActive(false);
  // Compared exactly below: a tween left running would move the scale within the 0.2 s.
  const float stopped = t->localScale().x;
  ctx.StepSeconds(0.2f);
  EXPECT_EQ(t->localScale().x, stopped);  // disabled: stays where it was
  Obj("Pulse")->SetActive(true);
  EXPECT_EQ(t->localScale().x, 1.0f);
}

}  // namespace
