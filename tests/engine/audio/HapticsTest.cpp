// The haptics layer as game code sees it: every request is counted and
// logged, None is not a request, and without a device nothing plays.
#include <gtest/gtest.h>

#include "TestContext.h"
#include "engine/Haptics.h"
#include "engine/Log.h"

using Engine::HapticKind;
using Engine::HapticRequest;
using Engine::Haptics;

TEST(HapticsTest, EveryRequestIsCountedAndLoggedAndHeadlessPlaysNothing) {
  TestKit::TestContext ctx;
  Haptics::Init();
  Haptics::Init();  // a second call changes nothing
  Haptics::ResetCounters();
  Engine::LogCapture log;

  struct Case {
    void (*request)();
    HapticRequest::Type type;
    int milliseconds;
    const char* logged;
  };
  const Case cases[] = {
      {[] { Haptics::Vibrate(50); }, HapticRequest::Type::Vibrate, 50, "haptics: vibrate 50 ms"},
      {[] { Haptics::VibrateDefault(); }, HapticRequest::Type::Default, Haptics::kDefaultMilliseconds,
       "haptics: default vibration"},
      {[] { Haptics::VibrateReject(); }, HapticRequest::Type::Reject, 150, "haptics: reject pattern"},
      {[] { Haptics::Play(HapticKind::LightImpact); }, HapticRequest::Type::Pattern, 0, "haptics: pattern LightImpact"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    c.request();
    EXPECT_EQ(Haptics::RequestCount(), ++n);
    EXPECT_EQ(Haptics::LastRequest().type, c.type);
    EXPECT_EQ(Haptics::LastRequest().milliseconds, c.milliseconds);
    EXPECT_FALSE(Haptics::LastRequest().played);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Debug, c.logged));
  }
  EXPECT_EQ(Haptics::LastRequest().kind, HapticKind::LightImpact);
  EXPECT_FALSE(Haptics::HasRumbleDevice());
  EXPECT_FALSE(Haptics::IsMobile());

  log.Clear();
  Haptics::Play(HapticKind::None);
  EXPECT_EQ(Haptics::RequestCount(), n);
  EXPECT_TRUE(log.Lines().empty());
  ctx.Step(3);  // the pattern's later pulse has no device to go to
}
