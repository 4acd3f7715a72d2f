/*
 * Steps a fresh runtime three times and expects a frame count of three.
 */
#include <gtest/gtest.h>

#include "TestContext.h"
#include "engine/Time.h"

TEST(Smoke, RuntimeSteps) {
  TestKit::TestContext ctx;
  ctx.Step(3);
  EXPECT_EQ(Engine::Time::frameCount(), 3);
}
