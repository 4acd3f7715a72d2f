// What each vibration type asks of the haptics layer, and that the spacing
// moves on even when a type plays nothing.
#include <gtest/gtest.h>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/GameTestContext.h"
#include "core/Settings.h"
#include "engine/Haptics.h"
#include "engine/Time.h"
#include "services/VibrationProvider.h"

using Engine::HapticRequest;
using Engine::Haptics;
using Type = VibrationProvider::VibrationType;

// Runs the vibration types one after another through the static Vibrate call and reads back from
// Haptics how many requests arrived and what the last one asked for. The loaded provider's
// canVibrateTime shows the spacing: a call moves it to 0.1 s past the current game time, even for
// a value that yields no request.
TEST(VibrationProviderTest, EachTypePlaysItsPatternAndAnyTypeSpacesTheNext) {
  BaseCore::Settings settings;
  TestKit::GameTestContext ctx;
  BaseCore::App::Init(nullptr, nullptr, &settings, nullptr);
  ctx.Load(R"({"objects": [{"name": "Vibration", "components": [{"type": "VibrationProvider"}]}]})");
  auto* provider = BaseCore::Controllers::VibrationProvider.Get();
  ASSERT_NE(provider, nullptr);

  struct Case {
    Type type;
    HapticRequest::Type request;
    int milliseconds;
  };
  const Case cases[] = {
      {Type::Default, HapticRequest::Type::Default, Haptics::kDefaultMilliseconds},
      {Type::Pop, HapticRequest::Type::Vibrate, 50},
      {Type::Peek, HapticRequest::Type::Vibrate, 100},
      {Type::Nope, HapticRequest::Type::Reject, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // 0.2 s outlasts the 0.1 s wait left by the previous case; without this step the second case
    // would still be blocked and count no request.
    ctx.StepSeconds(0.2f);
    Haptics::ResetCounters();
    VibrationProvider::Vibrate(c.type);
    EXPECT_EQ(Haptics::RequestCount(), 1);
    EXPECT_EQ(Haptics::LastRequest().type, c.request);
    EXPECT_EQ(Haptics::LastRequest().milliseconds, c.milliseconds);
    EXPECT_FLOAT_EQ(provider->canVibrateTime, Engine::Time::time() + 0.1f);
  }

  // A value outside the table plays nothing, yet the next request waits.
  ctx.StepSeconds(0.2f);
  Haptics::ResetCounters();
  VibrationProvider::Vibrate(static_cast<Type>(7));
  EXPECT_EQ(Haptics::RequestCount(), 0);
  EXPECT_FLOAT_EQ(provider->canVibrateTime, Engine::Time::time() + 0.1f);
  // No time has passed since the call above, so Pop, which made one request in the table, now
  // makes none.
  VibrationProvider::Vibrate(Type::Pop);
  EXPECT_EQ(Haptics::RequestCount(), 0);
}
