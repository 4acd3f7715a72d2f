// SIGTERM and SIGINT end the game even when the frame loop never gets to
// look at them: a frame (or a load) that does not end.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include "TestContext.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace {

// A frame that does not end (for far longer than the grace).
class StuckFrame : public Engine::Component {
 public:
  void Update() override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
    }
  }
};

TEST(RuntimeSignalTest, AStuckFrameDoesNotHoldOffTheFirstSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TestKit::TestContext ctx;
        ctx.scene().CreateObject("Stuck")->AddComponent<StuckFrame>();
        std::raise(SIGTERM);  // asks to quit; the loop would see it after this frame
        ctx.Step();
        std::exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
