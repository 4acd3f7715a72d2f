// Platform events: mouse and touch become one primary pointer (counted once,
// first finger only), and focus changes pause and resume the app once each.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/platform/PointerRouter.h"

using namespace Engine;
using Phase = PointerRouter::Phase;

namespace {

class PointerRouterTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  PointerRouter router;
};

TEST_F(PointerRouterTest, MouseDragIsPressMoveRelease) {
  router.Mouse(Phase::Down, {10, 20}, false);
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_EQ(Input::pointerPosition(), Vec2(10, 20));
  router.Mouse(Phase::Move, {30, 20}, false);
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_FALSE(Input::GetPointerDown());
  EXPECT_EQ(Input::pointerDelta(), Vec2(20, 0));
  router.Mouse(Phase::Up, {30, 20}, false);
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetPointerUp());
  EXPECT_FALSE(Input::GetPointer());
}

TEST_F(PointerRouterTest, EmulatedEventsAreNotCountedTwice) {
  // A touch that the platform also reports as mouse clicks.
  router.Finger(Phase::Down, 7, {5, 5}, false);
  router.Mouse(Phase::Down, {5, 5}, true);
  router.Mouse(Phase::Up, {5, 5}, true);
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_TRUE(Input::GetPointer());  // the emulated mouse-up did not release it
  router.Finger(Phase::Up, 7, {5, 5}, false);
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetPointerUp());
  // A click that the platform also reports as a finger.
  router.Mouse(Phase::Down, {8, 8}, false);
  router.Finger(Phase::Up, 0, {8, 8}, true);
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetPointer());
}

TEST_F(PointerRouterTest, OnlyTheFirstFingerAndNoMouseWhileItIsDown) {
  router.Finger(Phase::Down, 1, {100, 100}, false);
  router.Finger(Phase::Down, 2, {300, 300}, false);
  router.Finger(Phase::Move, 2, {310, 310}, false);
  router.Mouse(Phase::Move, {0, 0}, false);
  router.Mouse(Phase::Down, {0, 0}, false);
  Input::BeginFrame();
  EXPECT_EQ(Input::pointerPosition(), Vec2(100, 100));
  router.Finger(Phase::Up, 2, {310, 310}, false);  // the second finger lifting changes nothing
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetPointer());
  router.Finger(Phase::Move, 1, {120, 100}, false);
  Input::BeginFrame();
  EXPECT_EQ(Input::pointerPosition(), Vec2(120, 100));
  // Losing focus releases a held pointer where it was.
  router.Cancel();
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetPointerUp());
  EXPECT_EQ(Input::pointerPosition(), Vec2(120, 100));
}

TEST_F(PointerRouterTest, WhileTheBotPlaysNoDeviceReachesThePointer) {
  router.SetDevicesIgnored(true);
  Input::QueuePress({50, 60});  // the bot's finger
  Input::BeginFrame();
  router.Mouse(Phase::Move, {270, 480}, false);  // the X pointer entering the window
  router.Finger(Phase::Down, 1, {10, 10}, false);
  router.Mouse(Phase::Up, {270, 480}, false);
  router.Cancel();
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_EQ(Input::pointerPosition(), Vec2(50, 60));
  EXPECT_EQ(Input::pointerDelta(), Vec2(0, 0));
}

}  // namespace

#include "engine/platform/FocusTracker.h"

namespace {

TEST(FocusTracker, PausesOnceAndResumesOnlyWhenFocusAndWindowAreBack) {
  using E = FocusTracker::Event;
  using C = FocusTracker::Change;
  FocusTracker f;
  struct Step {
    E event;
    C expected;
  } steps[] = {
      {E::Restored, C::None},                                // shown at start: nothing to resume
      {E::FocusLost, C::Pause},  {E::Minimized, C::None},    // already paused: no second pause
      {E::FocusGained, C::None},                             // still minimised
      {E::Restored, C::Resume},  {E::FocusGained, C::None},  // repeated events change nothing
      {E::Background, C::Pause},                             // a phone app sent away
      {E::FocusGained, C::None}, {E::Foreground, C::Resume},
  };
  for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(f.On(steps[i].event), steps[i].expected) << "step " << i;
  EXPECT_FALSE(f.paused());
}

}  // namespace
