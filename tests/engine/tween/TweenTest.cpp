// Tweens: eases, loops, clocks, kill and completion rules, sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestContext.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "engine/tween/Tween.h"

using namespace Engine;

namespace {

// Steps of 0.25 s: exact in binary, so loop boundaries fall where expected.
class TweenTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every TEST_F starts with its own context and
  // scene. One ctx.Step() is one 0.25 s frame, and ctx.Step(n) runs n of them.
  TestKit::TestContext ctx{0.25f};
  Transform* MakeTransform(const char* name = "T") { return ctx.scene().CreateObject(name)->transform(); }
};

// Filled by a lambda that is called on the spot. The casts rely on the Ease values being
// contiguous from 0 to kEaseCount - 1.
const std::vector<Ease> kAllEases = [] {
  std::vector<Ease> all;
  for (int i = 0; i < kEaseCount; ++i) all.push_back(static_cast<Ease>(i));
  return all;
}();

}  // namespace

// The comparisons are exact on purpose: an ease that ended at 0.9999 would leave a finished tween
// beside its target.
TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  for (Ease e : kAllEases) {
    SCOPED_TRACE(EnumName(e));
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);  // clamped outside 0..1
    EXPECT_EQ(Evaluate(e, 2.0f), 1.0f);
  }
}

TEST(EaseTest, InOutIsSymmetricAndOutMirrorsIn) {
  // Every family is laid out In, Out, InOut after Linear.
  for (int first = 1; first < kEaseCount; first += 3) {
    // The stride of three needs kEaseCount to be one more than a multiple of three. A family added
    // without all three variants, or in another order, would pair the wrong eases or cast past the
    // last one.
    Ease in = static_cast<Ease>(first), out = static_cast<Ease>(first + 1), inOut = static_cast<Ease>(first + 2);
    SCOPED_TRACE(EnumName(in));
    EXPECT_NEAR(Evaluate(inOut, 0.5f), 0.5f, 1e-3f);
    for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
      // Out is In turned by half a circle about the middle. For the quadratic family at t = 0.3
      // that is 1 - 0.7 * 0.7 = 0.51.
      EXPECT_NEAR(Evaluate(out, t), 1 - Evaluate(in, 1 - t), 1e-4f) << "t=" << t;
      EXPECT_NEAR(Evaluate(inOut, t), 1 - Evaluate(inOut, 1 - t), 1e-4f) << "t=" << t;
    }
  }
  EXPECT_NEAR(Evaluate(Ease::Linear, 0.37f), 0.37f, 1e-6f);
  EXPECT_NEAR(Evaluate(Ease::InQuad, 0.5f), 0.25f, 1e-6f);
  EXPECT_NEAR(Evaluate(Ease::OutCubic, 0.5f), 0.875f, 1e-6f);
  // The first half of an in-out quintic is 16 t^5, which still gives 0.5 at t = 0.5. At 0.25 it is
  // 16 / 1024 = 0.015625.
  EXPECT_NEAR(Evaluate(Ease::InOutQuint, 0.25f), 16 * 0.25f * 0.25f * 0.25f * 0.25f * 0.25f, 1e-6f);
}

TEST(EaseTest, BackAndElasticOvershoot) {
  // Samples the curve at 2001 evenly spaced points, both ends included, and returns the lowest and
  // highest value. The true peak can lie between two samples, so checks against a peak need some
  // tolerance.
  auto extremes = [](Ease e, float overshoot) {
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i <= 2000; ++i) {
      float v = Evaluate(e, static_cast<float>(i) / 2000.0f, overshoot);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    return std::pair{lo, hi};
  };
  // The default overshoot of back is about 10 %.
  EXPECT_NEAR(extremes(Ease::OutBack, kDefaultOvershoot).second, 1.0999f, 2e-3f);
  // The mirror of the OutBack peak: 1 - 1.0999 = -0.0999.
  EXPECT_NEAR(extremes(Ease::InBack, kDefaultOvershoot).first, -0.0999f, 2e-3f);
  auto inOutBack = extremes(Ease::InOutBack, kDefaultOvershoot);
  EXPECT_LT(inOutBack.first, -0.05f);
  EXPECT_GT(inOutBack.second, 1.05f);
  // A larger overshoot goes further; zero gives a plain cubic.
  EXPECT_GT(extremes(Ease::OutBack, 3.0f).second, 1.2f);
  EXPECT_NEAR(extremes(Ease::OutBack, 0.0f).second, 1.0f, 1e-6f);
  EXPECT_GT(extremes(Ease::OutElastic, kDefaultOvershoot).second, 1.3f);
  EXPECT_LT(extremes(Ease::InElastic, kDefaultOvershoot).first, -0.3f);
  // Bounce never leaves 0..1.
  auto bounce = extremes(Ease::OutBounce, kDefaultOvershoot);
  EXPECT_GE(bounce.first, 0.0f);
  EXPECT_LE(bounce.second, 1.0f + 1e-6f);
}

TEST_F(TweenTest, LoopsOfEachKind) {
  struct Case {
    const char* what;
    LoopType type;
    int loops;
    // Lists that complete repeat their last value, which checks that the object stays put for
    // another half second after the tween has ended.
    std::vector<float> xAfterEachHalfSecond;  // at 0.5, 1.0, 1.5, ... seconds
    bool completes;
  };
  // The final value depends on the loop type. Restart shows 0 at the inner boundary but rests at
  // 10 after its last loop, an even number of yoyo loops ends back at 0, and each incremental loop
  // starts where the last one ended, so three loops of 10 reach 30.
  const std::vector<Case> cases = {
      {"restart twice", LoopType::Restart, 2, {5, 0, 5, 10, 10}, true},
      {"yoyo twice: there and back", LoopType::Yoyo, 2, {5, 10, 5, 0, 0}, true},
      {"yoyo three times ends at the far end", LoopType::Yoyo, 3, {5, 10, 5, 0, 5, 10, 10}, true},
      {"incremental carries on", LoopType::Incremental, 3, {5, 10, 15, 20, 25, 30, 30}, true},
      {"endless yoyo", LoopType::Yoyo, -1, {5, 10, 5, 0, 5, 10, 5, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new transform per case, so each one starts from x = 0 whatever the case before it left
    // behind.
    Transform* t = MakeTransform();
    int completed = 0;
    TweenHandle h =
        Tween::LocalMove(t, Vec3(10, 0, 0), 1.0f)->SetEase(Ease::Linear)->SetLoops(c.loops, c.type)->OnComplete([&] {
          ++completed;
        });
    for (size_t i = 0; i < c.xAfterEachHalfSecond.size(); ++i) {
      ctx.Step(2);
      // A restart loop jumps back to the start at the loop boundary.
      EXPECT_NEAR(t->localPosition().x, c.xAfterEachHalfSecond[i], 1e-3f) << "after " << (i + 1) * 0.5f << " s";
    }
    EXPECT_EQ(completed, c.completes ? 1 : 0);
    EXPECT_EQ(h.IsActive(), !c.completes);
    // Needed for the endless case: its callback refers to this iteration's counter, so the tween
    // must not outlive the loop body. For the completed cases the handle is already inactive.
    h.Kill();
  }
}

TEST_F(TweenTest, RealTimeTweensRunWhileTheGameIsPaused) {
  Transform* game = MakeTransform("Game");
  Transform* real = MakeTransform("Real");
  Tween::Scale(game, 2.0f, 1.0f)->SetEase(Ease::Linear);
  Tween::Scale(real, 2.0f, 1.0f)->SetEase(Ease::Linear)->SetUpdate(true);
  Time::SetTimeScale(0);
  ctx.Step(2);
  EXPECT_FLOAT_EQ(game->localScale().x, 1.0f);
  // Scale runs from 1 to 2 in one second, so half a second of real time gives 1.5 although game
  // time stood still.
  EXPECT_NEAR(real->localScale().x, 1.5f, 1e-4f);
  Time::SetTimeScale(1);
  ctx.Step(2);
  // The paused tween has lost nothing: its first 0.5 s of game time begins now, while the
  // real-time one reaches its full second.
  EXPECT_NEAR(game->localScale().x, 1.5f, 1e-4f);
  EXPECT_FLOAT_EQ(real->localScale().x, 2.0f);
}

TEST_F(TweenTest, KillIsTweeningAndCallbacks) {
  Transform* a = MakeTransform("A");
  Transform* b = MakeTransform("B");
  std::vector<std::string> log;
  Tween::Scale(a, 0.0f, 1.0f)->OnComplete([&] { log.push_back("a-scale"); });
  Tween::LocalMove(a, Vec3(1, 0, 0), 1.0f)->OnComplete([&] { log.push_back("a-move"); });
  TweenHandle hb = Tween::Scale(b, 3.0f, 0.2f)->OnComplete([&] { log.push_back("b"); });
  EXPECT_TRUE(Tween::IsTweening(a));
  EXPECT_TRUE(Tween::IsTweening(b));
  EXPECT_FALSE(Tween::IsTweening(a->gameObject()));  // the transform is the target, not its object

  EXPECT_EQ(Tween::Kill(a), 2);  // both tweens of a, no callbacks
  EXPECT_FALSE(Tween::IsTweening(a));
  // 0.75 s is well past b's 0.2 s, so b completes here, while the killed tweens of a must stay
  // silent.
  ctx.Step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
  EXPECT_FALSE(hb.IsActive());
  EXPECT_FLOAT_EQ(b->localScale().x, 3.0f);
  hb.Kill(true);  // stale handle: nothing, and no second callback
  // Setters on a stale handle must be harmless too, just like Kill.
  hb.SetEase(Ease::InBack);
  EXPECT_EQ(log.size(), 1u);

  // Killing with completion jumps to the end and calls back exactly once.
  log.clear();
  TweenHandle h = Tween::LocalMove(a, Vec3(4, 0, 0), 5.0f)->OnComplete([&] { log.push_back("done"); });
  ctx.Step();
  h.Complete();
  h.Complete();
  // 7.5 s in all, longer than the 5 s move, so a tween that was still alive after Complete() would
  // call back a second time.
  ctx.Step(30);
  EXPECT_EQ(log, (std::vector<std::string>{"done"}));
  EXPECT_FLOAT_EQ(a->localPosition().x, 4.0f);

  // A callback that kills its own target's tweens and starts a new one.
  log.clear();
  // The callback changes the set of tweens while one of them is just completing. Killing b's
  // tweens at that point must not call back again, and the tween started afterwards must survive
  // the kill and run to its own end.
  Tween::Scale(b, 1.0f, 0.1f)->OnComplete([&] {
    log.push_back("first");
    Tween::Kill(b);
    Tween::Scale(b, 5.0f, 0.1f)->OnComplete([&] { log.push_back("second"); });
  });
  ctx.Step(4);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetStopsWithoutCallingBack) {
  GameObject* go = ctx.scene().CreateObject("Doomed");
  bool called = false;
  TweenHandle h = Tween::Scale(go->transform(), 2.0f, 1.0f)->OnComplete([&] { called = true; });
  ctx.Step(2);
  // Destroyed halfway through the one-second tween. The 20 steps that follow run well past its
  // planned end, so a tween that ignored the loss of its target would complete and set the flag.
  ctx.scene().DestroyImmediate(go);
  ctx.Step(20);
  EXPECT_FALSE(called);
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, RotationsRelativeBeyond360AndShortestWay) {
  Transform* spin = MakeTransform("Spin");
  // Relative angles are not reduced to the nearest equivalent rotation, so 720 means two full
  // turns. Without SetRelative the tween takes the shorter way, as the second transform shows.
  Tween::LocalRotate(spin, Vec3(0, 720, 0), 2.0f)->SetRelative()->SetEase(Ease::Linear);
  Transform* shortWay = MakeTransform("Short");
  Tween::LocalRotate(shortWay, Vec3(0, 270, 0), 2.0f)->SetEase(Ease::Linear);  // the short way is -90
  auto yaw = [](float degrees) { return Euler(0, degrees, 0); };
  ctx.Step(3);  // 0.75 s
  // 0.75 of 2 s is 3/8 of the way: 3/8 * 720 = 270 for the spin, and 3/8 * -90 = -33.75 for the
  // short way.
  EXPECT_NEAR(Angle(spin->localRotation(), yaw(270)), 0.0f, 0.05f);
  EXPECT_NEAR(Angle(shortWay->localRotation(), yaw(-33.75f)), 0.0f, 0.05f);
  ctx.Step(2);  // 1.25 s: 450 degrees, one turn and a quarter
  EXPECT_NEAR(Angle(spin->localRotation(), yaw(90)), 0.0f, 0.05f);
  ctx.Step(3);
  EXPECT_NEAR(Angle(spin->localRotation(), Identity()), 0.0f, 0.05f);
  // Yaw 270 and yaw -90 are the same rotation, so the target is met although the turn went
  // backwards.
  EXPECT_NEAR(Angle(shortWay->localRotation(), yaw(270)), 0.0f, 0.05f);
  EXPECT_FALSE(Tween::IsTweening(spin));
}

TEST_F(TweenTest, DelayAndRelativeMoves) {
  Transform* t = MakeTransform();
  t->SetLocalPosition(Vec3(1, 2, 3));
  // Relative adds the target to the start value. The start is x = 2 by the time the delay ends, so
  // the move runs from 2 to 12 and leaves y and z alone.
  Tween::LocalMove(t, Vec3(10, 0, 0), 1.0f)->SetRelative()->SetDelay(0.6f)->SetEase(Ease::Linear);
  ctx.Step(2);
  EXPECT_EQ(t->localPosition(), Vec3(1, 2, 3));
  t->SetLocalPosition(Vec3(2, 2, 3));  // the start value is read when the delay has passed
  ctx.Step(1);                         // 0.15 s into the move
  // 0.75 s elapsed less the 0.6 s delay is 0.15 s, so x = 2 + 0.15 * 10 = 3.5. The part of the
  // frame left over after the delay counts towards the move.
  EXPECT_NEAR(t->localPosition().x, 3.5f, 1e-4f);
  ctx.Step(2);
  EXPECT_NEAR(t->localPosition().x, 8.5f, 1e-4f);
  ctx.Step(2);
  // 1.75 s elapsed is past the end at 1.6 s; the last step lands exactly on the target instead of
  // running beyond it.
  EXPECT_EQ(t->localPosition(), Vec3(12, 2, 3));
}

TEST_F(TweenTest, SequencesRunInOrder) {
  Transform* t = MakeTransform();
  std::vector<std::string> log;
  TweenSequence seq = Tween::NewSequence();
  // Append places a tween after everything so far, and Join starts one together with the tween
  // appended before it. The joined scale therefore adds no time: 0.5 + 0.25 + 0.25 = 1 s.
  seq.Append(Tween::LocalMove(t, Vec3(1, 0, 0), 0.5f)->SetEase(Ease::Linear))
      .Join(Tween::Scale(t, 2.0f, 0.5f)->SetEase(Ease::Linear))
      .AppendCallback([&] { log.push_back("moved@" + std::to_string(Time::frameCount())); })
      .AppendInterval(0.25f)
      .Append(Tween::LocalMove(t, Vec3(1, 1, 0), 0.25f)->OnComplete([&] { log.push_back("up"); }))
      .OnComplete([&] { log.push_back("all"); });
  EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
  ctx.Step();
  EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-4f);
  EXPECT_NEAR(t->localScale().x, 1.5f, 1e-4f);
  ctx.Step(2);
  // The callback sits at 0.5 s, the end of the second frame, and fires in that frame even though
  // the log is read one frame later.
  EXPECT_EQ(log, (std::vector<std::string>{"moved@2"}));
  EXPECT_EQ(t->localPosition(), Vec3(1, 0, 0));  // the interval holds
  // The target counts as tweened for as long as the sequence is active, also between two of its
  // moves.
  EXPECT_TRUE(Tween::IsTweening(t));
  ctx.Step();
  // The last tween and the sequence end in the same frame; the tween's own callback comes before
  // the sequence's.
  EXPECT_EQ(log, (std::vector<std::string>{"moved@2", "up", "all"}));
  EXPECT_EQ(t->localPosition(), Vec3(1, 1, 0));
  EXPECT_FALSE(seq.IsActive());
  EXPECT_FALSE(Tween::IsTweening(t));

  // Killing a target kills the sequence that holds one of its tweens.
  bool called = false;
  TweenSequence other = Tween::NewSequence();
  other.Append(Tween::Scale(t, 0.0f, 1.0f)).OnComplete([&] { called = true; });
  ctx.Step();
  EXPECT_EQ(Tween::Kill(t), 1);
  ctx.Step(8);
  EXPECT_FALSE(other.IsActive());
  EXPECT_FALSE(called);
}

TEST_F(TweenTest, ReservedPoolDoesNotGrow) {
  Tween::SetCapacity(500, 150);
  std::vector<Transform*> targets;
  for (int i = 0; i < 500; ++i) targets.push_back(MakeTransform());
  {
    LogCapture capture;
    // Three rounds start 1500 tweens in a pool of 500, which stays quiet only if finished tweens
    // give their places back.
    for (int round = 0; round < 3; ++round) {
      for (Transform* t : targets) Tween::Scale(t, 2.0f, 0.2f);
      EXPECT_EQ(Tween::ActiveCount(), 500);
      ctx.Step(2);
      EXPECT_EQ(Tween::ActiveCount(), 0);
    }
    EXPECT_TRUE(capture.Lines().empty());  // no "the pool grows" warning
  }
  // One more than reserved still works and says so.
  LogCapture capture;
  for (Transform* t : targets) Tween::Scale(t, 2.0f, 0.2f);
  Tween::Scale(MakeTransform(), 2.0f, 0.2f);
  EXPECT_EQ(Tween::ActiveCount(), 501);
  // An assertion that stops the test, because the next line reads the first entry. Exactly one
  // line is expected for the one tween beyond the reserve.
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_NE(capture.Lines()[0].text.find("SetCapacity"), std::string::npos);
}

TEST_F(TweenTest, RendererAndMaterialColours) {
  auto* renderer = ctx.scene().CreateObject("Block")->AddComponent<MeshRenderer>();
  renderer->SetColor(Color(0.2f, 0.4f, 0.6f, 1));
  Material material;
  material.color = Color(0, 0, 0, 1);
  Tween::Fade(renderer, 0.0f, 1.0f)->SetEase(Ease::Linear);
  // The tween works on the address of a local material, so it has to finish before the test
  // returns. The four steps below cover its full second.
  Tween::ColorTo(&material, Color(1, 1, 1, 1), 1.0f)->SetEase(Ease::Linear);
  ctx.Step(2);
  EXPECT_NEAR(renderer->GetColor().a, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(renderer->GetColor().g, 0.4f);  // alpha only
  EXPECT_NEAR(material.color.r, 0.5f, 1e-4f);
  EXPECT_TRUE(Tween::IsTweening(&material));
  ctx.Step(2);
  // Exact equality shows that the fade ends on alpha 0 and has not disturbed red, green or blue on
  // the way.
  EXPECT_EQ(renderer->GetColor(), Color(0.2f, 0.4f, 0.6f, 0));
  EXPECT_EQ(material.color, Color::White());
}
