// The shared helpers: number and time text, remapping, grid snapping,
// geometry tests, the stopwatch, and facing helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "TestContext.h"
#include "common/EngineExtensions.h"
#include "common/Timer.h"
#include "common/TransformExtensions.h"
#include "common/Utils.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

using Engine::Quat;
using Engine::Vec2;
using Engine::Vec3;
using Toolbox::Utils;

namespace {

TEST(UtilsTest, RemapClampsToTheTargetRangeAndAFlatSourceGivesItsStart) {
  struct Case {
    float value, start, end, needStart, needEnd, expected;
    const char* why;
  };
  // The falling range shows that the source may run downwards: (2.5 - 10) / (0 - 10) = 0.75, and
  // the target 0..1 leaves that as 0.75. Clamping therefore has to act on the fraction, since
  // comparing the value with start and end would assume start is the smaller.
  const Case cases[] = {
      {5, 0, 10, 100, 200, 150, "middle maps to middle"},
      {-3, 0, 10, 100, 200, 100, "below the source: the target's start"},
      {12, 0, 10, 100, 200, 200, "above the source: the target's end"},
      {7, 4, 4, 1, 9, 1, "start == end: needStart, not a division by zero"},
      {2.5f, 10, 0, 0, 1, 0.75f, "a falling source range"},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(Utils::Remap(c.value, c.start, c.end, c.needStart, c.needEnd), c.expected) << c.why;
}

TEST(UtilsTest, NormalizeOfAFlatRangeIsZeroAndOtherwiseUnclamped) {
  // Exact equality, because a flat range must give a literal zero for float and double alike, even
  // though 3 lies outside the range 2..2.
  EXPECT_EQ(Utils::Normalize(3.0f, 2.0f, 2.0f), 0.0f);
  EXPECT_EQ(Utils::Normalize(3.0, 2.0, 2.0), 0.0);
  // Staying unclamped is what lets Denormalize undo Normalize for values outside the range. In the
  // round trip below, (7 - 2) / 10 = 0.5 and 0.5 * 10 + 2 = 7.
  EXPECT_FLOAT_EQ(Utils::Normalize(15.0f, 0.0f, 10.0f), 1.5f);
  EXPECT_FLOAT_EQ(Utils::Denormalize(Utils::Normalize(7.0f, 2.0f, 12.0f), 2.0f, 12.0f), 7.0f);
}

TEST(UtilsTest, FormatTimeTakesTheComponentsOfTheDuration) {
  constexpr int64_t kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute, kDay = 24 * kHour;
  using F = Utils::TimeFormat;
  struct Case {
    int64_t ms;
    F format;
    const char* expected;
  };
  // Each field is a component, not a total. The first row is 25 hours long but shows 25 - 24 = 1
  // hour, and 2 h 5 s as minutes and seconds shows 00 minutes, not 120.
  const Case cases[] = {
      {kDay + kHour + kMinute + kSecond, F::HoursMinutesSeconds, "01:01:01"},  // whole days dropped
      {0, F::HoursMinutesSeconds, "00:00:00"},
      {125 * kSecond + 999, F::MinutesSeconds, "02:05"},      // milliseconds truncated
      {2 * kHour + 5 * kSecond, F::MinutesSeconds, "00:05"},  // hours dropped
      {75 * kSecond, F::Seconds, "15"},
      {kSecond, static_cast<F>(7), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utils::FormatTime(c.ms, c.format), c.expected) << c.ms;
  // These two take seconds, unlike FormatTime, which takes milliseconds: 3723.5 = 3600 + 2 * 60 +
  // 3.5. The half second is cut off, and the shorter form also loses the hour.
  EXPECT_EQ(Utils::FormatTimeSpanHHMMSS(3723.5), "01:02:03");
  EXPECT_EQ(Utils::FormatTimeSpanMMSS(3723.5), "02:03");
}

TEST(UtilsTest, NumberTextDropsZeroDecimalsAndGroupsThousands) {
  struct Case {
    double value;
    const char* expected;
  };
  // Rounding to two decimals comes before the test for zero decimals: 2.999 becomes 3.00 and
  // prints as "3". A negative value that rounds to zero must lose its sign too, so -0.001 gives
  // "0" and not "-0".
  const Case cases[] = {{3.0, "3"}, {2.999, "3"}, {2.001, "2"}, {2.5, "2.50"}, {-1.25, "-1.25"}, {-0.001, "0"}};
  for (const Case& c : cases) EXPECT_EQ(Utils::FormatDouble(c.value), c.expected) << c.value;
  EXPECT_EQ(Utils::FormatLongNumber(1250000), "1,250,000");
  EXPECT_EQ(Utils::FormatLongNumber(999), "999");
  // The sign is not counted as a digit when grouping, and it stays in front of the first group.
  EXPECT_EQ(Utils::FormatLongNumber(-1000), "-1,000");
  EXPECT_EQ(Utils::RemoveWhiteSpace(" a b\t\nc  "), "abc");
}

TEST(UtilsTest, SnapToGridRoundsHalvesToEven) {
  EXPECT_EQ(Utils::SnapPositionToGrid(Vec3(0.5f, 1.5f, -1.5f)), Vec3(0, 2, -2));
  // Here 2.5 goes down to 2 while 3.5 goes up to 4. Rounding halves away from zero would give 3
  // and -3 for the first and last components, so replacing the rounding call can shift objects
  // that sit on half cells.
  EXPECT_EQ(Utils::SnapPositionToGrid(Vec3(2.5f, 3.5f, -2.5f)), Vec3(2, 4, -2));
  EXPECT_EQ(Utils::SnapPositionToGrid(Vec3(2.4f, -2.6f, 0.51f)), Vec3(2, -3, 1));
}

TEST(UtilsTest, SegmentIntersection) {
  struct Case {
    Vec2 p1, p2, p3, p4;
    bool expected;
    const char* why;
  };
  // In the third row the lines cross at (2, 0). That is the middle of the second segment but twice
  // the length of the first, so the position along both segments has to be checked. Collinear
  // segments count as parallel and give false even though these two share x from 1 to 2.
  const Case cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, "a cross"},
      {{0, 0}, {1, 1}, {1, 1}, {2, 0}, true, "touching at an endpoint"},
      {{0, 0}, {1, 0}, {2, 1}, {2, -1}, false, "the lines meet beyond the first segment"},
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, "overlapping collinear: parallel"},
      {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, "parallel apart"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utils::CheckLineSegmentIntersection(c.p1, c.p2, c.p3, c.p4), c.expected) << c.why;
    // The answer must not depend on argument order. Swapping also moves the out-of-range position
    // of the third row to the other segment, so both bounds checks are exercised.
    EXPECT_EQ(Utils::CheckLineSegmentIntersection(c.p3, c.p4, c.p1, c.p2), c.expected) << c.why << " (swapped)";
  }
}

TEST(UtilsTest, CircleCrossingAndRectangleTouch) {
  // The test is against the circle's outline, not its disc: a segment has to pass through the rim,
  // so one lying wholly inside does not count.
  EXPECT_TRUE(Utils::CheckLineCircleIntersection({-2, 0}, {2, 0}, {0, 0}, 1));
  EXPECT_TRUE(Utils::CheckLineCircleIntersection({0, 0}, {2, 0}, {0, 0}, 1));          // from inside out
  EXPECT_FALSE(Utils::CheckLineCircleIntersection({-0.5f, 0}, {0.5f, 0}, {0, 0}, 1));  // wholly inside
  EXPECT_FALSE(Utils::CheckLineCircleIntersection({-2, 3}, {2, 3}, {0, 0}, 1));
  // The point (1, 0) lies on the rim, yet the result is false. A segment of zero length has no
  // direction, and dividing by its squared length would be a division by zero.
  EXPECT_FALSE(Utils::CheckLineCircleIntersection({1, 0}, {1, 0}, {0, 0}, 1));  // a point, no segment
  // Contains acts as an overlap test with inclusive edges: sharing one corner is enough, while a
  // gap of 0.01 on one axis is not.
  EXPECT_TRUE(Utils::Contains({0, 0, 1, 1}, {1, 1, 1, 1}));                     // corners touch
  EXPECT_FALSE(Utils::Contains({0, 0, 1, 1}, {1.01f, 0, 1, 1}));
}

TEST(UtilsTest, CompareFloatAndColoursAreStrict) {
  // The difference must be strictly below the tolerance, so with a tolerance of 0 even equal
  // values do not match.
  EXPECT_FALSE(Utils::CompareFloat(1, 1, 0));
  EXPECT_TRUE(Utils::CompareFloat(1, 1.05f, 0.1f));
  // 1.25 and 0.25 are exact in binary, so the difference equals the tolerance without rounding
  // error and the boundary itself is tested.
  EXPECT_FALSE(Utils::CompareFloat(1, 1.25f, 0.25f));
  // The two colours differ only in alpha, so the third argument alone decides the result: true
  // leaves alpha out of the comparison.
  const Engine::Color a{0.5f, 0.5f, 0.5f, 1.0f}, b{0.5f, 0.5f, 0.5f, 0.0f};
  EXPECT_TRUE(Utils::CompareColors(a, b, true, 0.01f));
  EXPECT_FALSE(Utils::CompareColors(a, b, false, 0.01f));
  EXPECT_EQ(Utils::Clamp(7, 0, 5), 5);
  EXPECT_EQ(Utils::Clamp(std::string("b"), std::string("c"), std::string("d")), "c");
}

TEST(UtilsTest, TwoDimensionalHelpersWorkInTheXYPlane) {
  TestKit::TestContext ctx;
  ctx.Load(R"({"objects": [
    {"name": "Body", "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "useGravity": false}]},
    {"name": "Region", "position": [1, 2, 3], "components": [{"type": "BoxCollider", "size": [2, 4, 6]}]}]})");
  auto* body = ctx.scene().Find("Body")->GetComponent<Engine::Rigidbody>();
  body->SetVelocity(Vec3(1, 2, 0));
  body->SetAngularVelocity(Vec3(0, 0, 3));
  Utils::ResetRigidbody2D(body, 90);
  EXPECT_EQ(body->velocity(), Vec3(0.0f));
  EXPECT_EQ(body->angularVelocity(), Vec3(0.0f));
  const Quat want = Engine::Euler(0, 0, 90);
  // A quaternion and its negative describe the same rotation, hence the absolute value of the dot
  // product.
  EXPECT_NEAR(std::fabs(glm::dot(body->rotation(), want)), 1.0f, 1e-5f);
  Utils::ResetRigidbody2D(nullptr, 0);  // nothing to reset

  // x drawn first, then y, inside the box's world bounds (x 0..2, y 0..4).
  const auto* region = ctx.scene().Find("Region")->GetComponent<Engine::BoxCollider>();
  // This copy has to be taken before the helper runs. Drawing from it replays the helper's numbers
  // without advancing the shared generator.
  Engine::Rng expected = Engine::Random::Shared();
  const Vec3 p = Utils::GetRandomPositionInRegion2D(region);
  const float x = expected.Range(0.0f, 2.0f);
  const float y = expected.Range(0.0f, 4.0f);
  EXPECT_NEAR(p.x, x, 1e-5f);
  EXPECT_NEAR(p.y, y, 1e-5f);
  // The result lies in the plane z = 0, not at the region's own z of 3.
  EXPECT_EQ(p.z, 0.0f);
  // Matching fingerprints show that the helper drew from the shared generator just as the copy
  // did. An extra draw would change every later shared random number.
  EXPECT_EQ(Engine::Random::Shared().Fingerprint(), expected.Fingerprint());
}

TEST(UtilsTest, WorldToCanvasSpaceThroughACanvasAndWithoutACamera) {
  TestKit::TestContext ctx;
  ctx.Load(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}]}]})");
  const auto* canvas = ctx.scene().Find("Canvas")->GetComponent<Engine::Canvas>();
  const Vec3 world(1.5f, 0.5f, 12);
  {
    // No camera: the error, and the canvas's local origin (its bottom-left
    // corner, the screen's) instead.
    Engine::LogCapture log;
    EXPECT_EQ(Utils::WorldToCanvasSpace(world, canvas), Vec2(0.0f));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "failed to convert worldPosition to canvas space"));
  }
  // The canvas pointer from the first Load is used again below, so this relies on a second Load
  // adding to the scene and not replacing it.
  ctx.Load(R"({"objects": [{"name": "Cam", "tag": "MainCamera", "position": [0, 5, -5], "rotation": [20, 0, 0],
    "components": [{"type": "Camera"}]}]})");
  const Vec3 screen = Engine::Camera::main()->WorldToScreenPoint(world);
  const Vec2 through = Utils::WorldToCanvasSpace(world, canvas);
  EXPECT_NEAR(through.x, screen.x, 1e-2f);
  EXPECT_NEAR(through.y, screen.y, 1e-2f);
  EXPECT_EQ(Utils::WorldToCanvasSpace(world, nullptr), Utils::WorldToCanvasSpace(world));
}

TEST(TimerTest, StatesProgressAndTicks) {
  Toolbox::Timer t;
  // A timer that was never started reports full progress, so code that polls Progress() treats it
  // as finished, not as stuck at 0.
  EXPECT_EQ(t.State(), Toolbox::TimerState::Disabled);
  EXPECT_EQ(t.Progress(), 1.0f);
  t.TickBy(1);  // not running: nothing
  EXPECT_EQ(t.TimeSpent(), 0.0f);

  t.Begin(0);
  // With a duration of 0, spent / duration would be 0 / 0, so the progress is given as 1 instead.
  EXPECT_EQ(t.Progress(), 1.0f);
  t.TickBy(0.01f);
  EXPECT_TRUE(t.Elapsed());  // zero duration: the first positive step elapses it
  EXPECT_EQ(t.Progress(), 1.0f);

  t.Begin(1);
  t.TickBy(0.5f);
  EXPECT_FLOAT_EQ(t.Progress(), 0.5f);
  t.Pause();
  t.TickBy(10);
  EXPECT_FLOAT_EQ(t.TimeSpent(), 0.5f);  // paused: held
  t.Unpause();
  // 0.5 + 0.5 is exact in floating point, so the time spent equals the duration here and the
  // strict comparison is really tested.
  t.TickBy(0.5f);
  EXPECT_FALSE(t.Elapsed());  // exactly the duration is not beyond it
  t.TickBy(0.001f);
  EXPECT_TRUE(t.Elapsed());
  const float spent = t.TimeSpent();
  t.TickBy(5);
  EXPECT_EQ(t.TimeSpent(), spent);  // counting stops at Elapsed
  // The duration grows from 1 to 11 while the time spent stays near 1.001. The state is not worked
  // out again from these two, so the timer remains Elapsed.
  t.AddTime(10);
  EXPECT_EQ(t.Duration(), 11.0f);
  EXPECT_TRUE(t.Elapsed());  // more time does not restart it
  t.Pause();
  EXPECT_EQ(t.State(), Toolbox::TimerState::Paused);
  t.Stop();
  EXPECT_EQ(t.Progress(), 1.0f);
}

TEST(TimerTest, GameTimeTicksFollowTheFrameClock) {
  TestKit::TestContext ctx;
  Toolbox::Timer t;
  t.Begin(0.5f, true);
  // Step comes before Tick so that each Tick sees the time of the frame just run. At 60 steps a
  // second, 20 frames are 0.333 s, below the 0.5 s duration, and 31 frames are 0.517 s, above it.
  for (int i = 0; i < 20; ++i) {
    ctx.Step();
    t.Tick();
  }
  EXPECT_NEAR(t.TimeSpent(), 20 * ctx.dt(), 1e-4f);
  EXPECT_FALSE(t.Elapsed());
  for (int i = 0; i < 11; ++i) {
    ctx.Step();
    t.Tick();
  }
  EXPECT_TRUE(t.Elapsed());
}

class FacingTest : public ::testing::Test {
 protected:
  // The scene inside ctx owns the object, so the pointer is valid only as long as ctx. Tests rely
  // on the new transform starting unrotated at the origin.
  void SetUp() override { t = ctx.scene().CreateObject("Turret")->transform(); }
  TestKit::TestContext ctx;
  Engine::Transform* t = nullptr;
};

TEST_F(FacingTest, LookAtXZFacesOnTheGroundAndStraightUpGivesIdentity) {
  using TE = Toolbox::TransformExtensions;
  t->SetPosition(Vec3(1, 2, 3));
  TE::LookAtXZ(t, Vec3(5, 40, 3));  // to the right, far above: only the ground direction counts
  EXPECT_NEAR(glm::dot(t->forward(), Vec3(1, 0, 0)), 1.0f, 1e-5f);
  // Directly above, directly below and at the object itself: the offset on the ground is zero, so
  // there is no direction to face.
  for (const Vec3& p : {Vec3(1, 10, 3), Vec3(1, -10, 3), Vec3(1, 2, 3)}) {
    // Turned away before each call, so that the identity seen afterwards comes from LookAtXZ and
    // is not left over.
    t->SetRotation(Engine::Euler(10, 70, 0));
    TE::LookAtXZ(t, p);
    EXPECT_NEAR(std::fabs(glm::dot(t->rotation(), Engine::Identity())), 1.0f, 1e-6f) << p.y;
  }
}

TEST_F(FacingTest, TowardsTurnsAtMostSpeedAndLandsExactly) {
  using TE = Toolbox::TransformExtensions;
  const Quat target = Engine::LookRotation(Vec3(1, 0, 0));  // 90 degrees to the right
  // For Towards the number is the largest turn in degrees for one call, with no frame time
  // applied: 90 - 30 leaves 60.
  TE::LookAtXZ(t, Vec3(10, 0, 0), 30, TE::RotateType::Towards);
  EXPECT_NEAR(Engine::Angle(t->rotation(), target), 60.0f, 0.01f);
  TE::LookAtXZ(t, Vec3(10, 0, 0), 60, TE::RotateType::Towards);  // exactly the rest
  // Exact equality: once the remaining angle fits in the step, the target itself must be stored.
  // An interpolated result would only come close, and code waiting for equality might never see
  // it.
  EXPECT_EQ(t->rotation(), target);
  t->SetRotation(Engine::Identity());
  TE::LookAtXZ(t, Vec3(10, 0, 0), 500, TE::RotateType::Towards);
  EXPECT_EQ(t->rotation(), target);
  // Slerp and Lerp take fractions; an unknown type leaves the rotation.
  t->SetRotation(Engine::Identity());
  TE::LookAtDirectionXZ(t, Vec3(1, 0, 0), 0.5f, TE::RotateType::Slerp);
  EXPECT_NEAR(Engine::Angle(t->rotation(), target), 45.0f, 0.01f);
  const Quat before = t->rotation();
  TE::LookAtDirectionXZ(t, Vec3(1, 0, 0), 0.5f, static_cast<TE::RotateType>(9));
  EXPECT_EQ(t->rotation(), before);
}

TEST(ExtensionsTest, AddListenerOnceFiresOnTheFirstInvocationOnly) {
  Engine::EventList list;
  int a = 0, b = 0;
  Toolbox::EngineExtensions::AddListenerOnce(list, [&] { ++a; });
  // The listener has to be spent before its callback runs. If it were removed afterwards, the
  // nested Invoke would call it again and recurse without end.
  Toolbox::EngineExtensions::AddListenerOnce(list, [&] {
    ++b;
    list.Invoke();  // a nested invocation does not reach a spent listener again
  });
  list.Invoke();
  list.Invoke();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(list.ListenerCount(), 0u);
}

class SequenceExtensionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    go = ctx.scene().CreateObject("Thing");
    owner = go->AddComponent<Engine::Component>();
    ctx.Step();  // a frame has gone by, so the frame time is a real step
  }
  TestKit::TestContext ctx;
  Engine::GameObject* go = nullptr;
  Engine::Component* owner = nullptr;
};

TEST_F(SequenceExtensionsTest, BounceOnACurveEndingAtZeroTakesTwoSteps) {
  Toolbox::Curve curve{{{0, 0.5f}}};
  curve.keys.push_back({0, 2});  // two keys at time 0: its value at 0 is the first's, its end the last's
  auto h = owner->StartSequence(Toolbox::EngineExtensions::Bounce(go->transform(), curve));
  // StartSequence runs the sequence up to its first wait straight away, so the scale is set before
  // any Step.
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 0.5f);  // first step at once
  ctx.Step();
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 2.0f);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(SequenceExtensionsTest, FadeScalesAlphaAndKeepsTheColour) {
  auto* image = go->AddComponent<Engine::Image>();
  image->color = Engine::Color(0.2f, 0.4f, 0.6f, 1.0f);
  // The third argument of Fade multiplies the curve's value: 1 x 0.5 at the start and 0.5 x 0.5 =
  // 0.25 at the last key. Only alpha is written.
  Toolbox::Curve curve{{{0, 1}, {0.5f, 0.5f}}};
  auto h = owner->StartSequence(Toolbox::EngineExtensions::Fade(image, curve, 0.5f));
  EXPECT_FLOAT_EQ(image->color.a, 0.5f);  // 1 x 0.5 at once
  ctx.StepSeconds(1.0f);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_FLOAT_EQ(image->color.a, 0.25f);  // the last key x 0.5
  EXPECT_FLOAT_EQ(image->color.g, 0.4f);
}

TEST_F(SequenceExtensionsTest, BounceFollowsTheCurveAndDelayedCallsWaitGameTime) {
  Toolbox::Curve curve{{{0, 0}, {0.5f, 1.5f}, {1, 1}}};
  // The returned handle is dropped here, and the sequence still runs on its owner.
  owner->StartSequence(Toolbox::EngineExtensions::Bounce(go->transform(), curve));
  ctx.StepSeconds(0.5f);
  // The curve climbs 3 units per second towards this key, so being one frame of 1/60 s off changes
  // the scale by 0.05, which the tolerance has to cover.
  EXPECT_NEAR(go->transform()->localScale().y, 1.5f, 0.1f);
  int calls = 0;
  Toolbox::EngineExtensions::StartSequenceWithDelay(owner, 0.25f, [&] { ++calls; });
  // The delay counts from the call, not from the start of the bounce: 0.2 s is short of 0.25 s,
  // and 0.3 s is past it.
  ctx.StepSeconds(0.2f);
  EXPECT_EQ(calls, 0);
  ctx.StepSeconds(0.1f);
  EXPECT_EQ(calls, 1);
  // Now 1.4 s in all, beyond the last key at 1 s. The final scale is compared exactly, so the
  // sequence must finish by writing the last key's value.
  ctx.StepSeconds(0.6f);
  EXPECT_EQ(go->transform()->localScale(), Vec3(1.0f));  // ends on the last key
}

}  // namespace
