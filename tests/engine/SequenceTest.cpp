// Timed sequences: waits on each clock, nesting, stopping, ownership.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestContext.h"
#include "engine/Scene.h"
#include "engine/Time.h"

using namespace Engine;

namespace {

// The sequences under test live here as coroutines owned by this component. Each one pushes short
// markers, often with the frame number, into log, so a test can check both the order of resumption
// and the exact frame by comparing strings.
class Host : public Component {
 public:
  std::vector<std::string> log;

  Sequence GameSeconds(float s) {
    log.push_back("start");
    co_await WaitSeconds(s);
    log.push_back("game@" + std::to_string(Time::frameCount()));
  }
  Sequence RealSeconds(float s) {
    co_await WaitRealSeconds(s);
    log.push_back("real@" + std::to_string(Time::frameCount()));
  }
  Sequence Frames() {
    log.push_back("f" + std::to_string(Time::frameCount()));
    co_await NextFrame();
    log.push_back("f" + std::to_string(Time::frameCount()));
    co_await EndOfFrame();
    log.push_back("end" + std::to_string(Time::frameCount()));
    co_await EndOfFrame();
    log.push_back("end" + std::to_string(Time::frameCount()));
  }
  // Every level logs on the way in before it waits, so Inner(2) writes in2, in1 and in0 within the
  // starting call. On the way out each level waits a frame of its own after its child has ended,
  // which puts out0, out1 and out2 one frame apart.
  Sequence Inner(int depth) {
    log.push_back("in" + std::to_string(depth));
    if (depth > 0) co_await Inner(depth - 1);
    co_await NextFrame();
    log.push_back("out" + std::to_string(depth));
  }
  Sequence Outer() {
    co_await Inner(2);
    log.push_back("outer done");
  }
  Sequence Forever() {
    for (;;) {
      log.push_back("tick");
      co_await NextFrame();
    }
  }
  // The condition reads through the pointer on later frames, so the caller's bool must outlive the
  // wait.
  Sequence Until(bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    log.push_back("until@" + std::to_string(Time::frameCount()));
  }
  Sequence Waiter(SequenceHandle other) {
    co_await WaitFor(other);
    log.push_back("waited@" + std::to_string(Time::frameCount()));
  }
  Sequence StopSelf() {
    log.push_back("a");
    StopAllSequences();
    log.push_back("b");  // runs on to the next wait, as usual
    co_await NextFrame();
    log.push_back("never");
  }
};

class SequenceTest : public ::testing::Test {
 protected:
  TestKit::TestContext ctx{0.1f};
  // The initializer uses ctx, so host must stay declared after it.
  Host* host = ctx.scene().CreateObject("host")->AddComponent<Host>();
};

}  // namespace

TEST_F(SequenceTest, GameSecondsStandStillAtTimeScaleZero) {
  host->StartSequence(host->GameSeconds(0.25f));
  EXPECT_EQ(host->log, (std::vector<std::string>{"start"}));  // ran at once up to the wait
  Time::SetTimeScale(0);
  // These ten steps advance the frame count to 10 but add no game time, which is why the expected
  // marker below is frame 13 and not 3.
  ctx.Step(10);
  EXPECT_EQ(host->log.size(), 1u);
  Time::SetTimeScale(1);
  ctx.Step(3);  // 0.1, 0.2, 0.3 s of game time
  EXPECT_EQ(host->log.back(), "game@13");
}

TEST_F(SequenceTest, RealSecondsRunWhileTheGameIsPaused) {
  Time::SetTimeScale(0);
  host->StartSequence(host->RealSeconds(0.25f));
  // With steps of 0.1 s, the third is the first to pass 0.25 s.
  ctx.Step(3);
  EXPECT_EQ(host->log, (std::vector<std::string>{"real@3"}));
}

TEST_F(SequenceTest, FramesAndEndsOfFrames) {
  // Moves the frame count to 1 before starting, so the first marker is f1.
  ctx.Step();
  host->StartSequence(host->Frames());
  ctx.Step(3);
  // Started in frame 1 (outside the loop), resumed after Update of frame 2,
  // then at the end of frame 2 and of frame 3.
  EXPECT_EQ(host->log, (std::vector<std::string>{"f1", "f2", "end2", "end3"}));
}

TEST_F(SequenceTest, NestedSequencesRunToTheirEnd) {
  host->StartSequence(host->Outer());
  EXPECT_EQ(host->log, (std::vector<std::string>{"in2", "in1", "in0"}));
  ctx.Step(3);
  EXPECT_EQ(host->log, (std::vector<std::string>{"in2", "in1", "in0", "out0", "out1", "out2", "outer done"}));
  EXPECT_EQ(ctx.runtime().scheduler().ActiveCount(), 0u);
}

TEST_F(SequenceTest, StopByHandleAndOwnerDisable) {
  SequenceHandle h = host->StartSequence(host->Forever());
  ctx.Step(2);
  EXPECT_TRUE(h.IsRunning());
  host->StopSequence(h);
  EXPECT_FALSE(h.IsRunning());
  // The count is taken after the stop, so one more tick in the next two steps would show that the
  // stop failed.
  size_t n = host->log.size();
  ctx.Step(2);
  EXPECT_EQ(host->log.size(), n);

  SequenceHandle h2 = host->StartSequence(host->Forever());
  host->SetEnabled(false);  // a sequence ends with its owner
  EXPECT_FALSE(h2.IsRunning());
  host->SetEnabled(true);
  ctx.Step(2);
  // The one extra entry is the tick that Forever logs as soon as it is started. Enabling the owner
  // again must not revive the sequence.
  EXPECT_EQ(host->log.size(), n + 1);
  // Starting on a disabled owner does nothing.
  host->gameObject()->SetActive(false);
  EXPECT_FALSE(host->StartSequence(host->Forever()));
}

TEST_F(SequenceTest, OwnerDestroyedMidSequence) {
  SequenceHandle h = host->StartSequence(host->Forever());
  ctx.scene().Destroy(host->gameObject());
  // The handle is checked only after a step, so the destruction need not take effect inside the
  // Destroy call.
  ctx.Step();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(ctx.runtime().scheduler().ActiveCount(), 0u);
}

TEST_F(SequenceTest, ConditionsAndOtherSequences) {
  bool flag = false;
  host->StartSequence(host->Until(&flag));
  SequenceHandle slow = host->StartSequence(host->GameSeconds(0.35f));
  host->StartSequence(host->Waiter(slow));
  ctx.Step(2);
  // Set after frame 2, so the condition is first seen true in frame 3, hence until@3.
  flag = true;
  ctx.Step(3);
  EXPECT_NE(std::find(host->log.begin(), host->log.end(), "until@3"), host->log.end());
  // The slow one ends in frame 4 (0.4 s); its waiter resumes in the same phase or the next frame.
  auto it =
      std::find_if(host->log.begin(), host->log.end(), [](const std::string& s) { return s.rfind("waited@", 0) == 0; });
  // Must be an ASSERT, because the iterator is dereferenced next.
  ASSERT_NE(it, host->log.end());
  EXPECT_TRUE(*it == "waited@4" || *it == "waited@5");
}

TEST_F(SequenceTest, StoppingItselfEndsAtTheNextWait) {
  host->StartSequence(host->StopSelf());
  // Two steps give the sequence time to resume after its wait, so a missed stop would show up as
  // "never" in the log.
  ctx.Step(2);
  EXPECT_EQ(host->log, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ctx.runtime().scheduler().ActiveCount(), 0u);
}
