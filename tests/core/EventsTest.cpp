// The event hub's subscription rules and the event log.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/App.h"
#include "core/EventLog.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "core/PlayerState.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"

using namespace BaseCore;

namespace {

std::vector<std::string>* g_trace = nullptr;

struct Recorder {
  std::string name;
  void GameStarted() { g_trace->push_back(name + ":started"); }
  void GameFinished() { g_trace->push_back(name + ":finished"); }
  void Win(bool last) { g_trace->push_back(name + ":win" + (last ? "1" : "0")); }
  // Raises OnGameFinished from inside OnGameStarted, like GameLose does.
  void StartedThenFinish() {
    g_trace->push_back(name + ":started");
    Events::GameFinished();
    g_trace->push_back(name + ":after-finish");
  }
  // Changes the list during a raise.
  Recorder* other = nullptr;
  void SubscribeOther() {
    g_trace->push_back(name + ":sub-other");
    Events::OnGameStarted.Subscribe(other, &Recorder::GameStarted);
    Events::OnGameStarted.Unsubscribe(this, &Recorder::SubscribeOther);
  }
};

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestKit::ResetGameState();
    g_trace = &trace;
  }
  void TearDown() override {
    TestKit::ResetGameState();
    g_trace = nullptr;
  }
  std::vector<std::string> trace;
};

TEST_F(EventsTest, SubscriptionRules) {
  Recorder a{"a"}, b{"b"};
  Events::GameStarted();  // nobody listens: nothing happens
  EXPECT_TRUE(trace.empty());

  // The same pair twice runs twice, in subscription order.
  Events::OnGameStarted.Subscribe(&a, &Recorder::GameStarted);
  Events::OnGameStarted.Subscribe(&b, &Recorder::GameStarted);
  Events::OnGameStarted.Subscribe(&a, &Recorder::GameStarted);
  Events::GameStarted();
  EXPECT_EQ(trace, (std::vector<std::string>{"a:started", "b:started", "a:started"}));

  // Unsubscribing removes the last matching entry only; an absent pair is a no-op.
  trace.clear();
  Events::OnGameStarted.Unsubscribe(&a, &Recorder::GameStarted);
  Events::OnGameStarted.Unsubscribe(&b, &Recorder::GameFinished);
  Events::GameStarted();
  EXPECT_EQ(trace, (std::vector<std::string>{"a:started", "b:started"}));

  // Same object, other operation: a different subscriber.
  trace.clear();
  Events::OnGameStarted.Unsubscribe(&a, &Recorder::GameFinished);
  Events::GameStarted();
  EXPECT_EQ(trace.size(), 2u);
}

TEST_F(EventsTest, RaiseUsesTheListAsItStoodAndNestedRaisesRunFirst) {
  Recorder a{"a"}, b{"b"}, c{"c"};
  a.other = &c;
  Events::OnGameStarted.Subscribe(&a, &Recorder::SubscribeOther);
  Events::OnGameStarted.Subscribe(&b, &Recorder::StartedThenFinish);
  Events::OnGameFinished.Subscribe(&c, &Recorder::GameFinished);
  Events::GameStarted();
  // c joined OnGameStarted during the raise: it runs from the next raise.
  // b's nested OnGameFinished ran to completion before b went on.
  EXPECT_EQ(trace, (std::vector<std::string>{"a:sub-other", "b:started", "c:finished", "b:after-finish"}));
  trace.clear();
  Events::GameStarted();
  EXPECT_EQ(trace, (std::vector<std::string>{"b:started", "c:finished", "b:after-finish", "c:started"}));
}

// A component that follows the usual rule: subscribe when enabled,
// unsubscribe when disabled. One may destroy another from its handler.
class WinListener : public Engine::Component {
 public:
  static inline int totalWins = 0;
  int wins = 0;
  Engine::Scene* scene = nullptr;
  Engine::GameObject* victim = nullptr;
  void OnEnable() override { Events::OnGameWin.Subscribe(this, &WinListener::Win); }
  void OnDisable() override { Events::OnGameWin.Unsubscribe(this, &WinListener::Win); }
  void Win(bool) {
    ++wins;
    ++totalWins;
    if (victim) scene->DestroyImmediate(std::exchange(victim, nullptr));
  }
};
CD_REGISTER_COMPONENT(WinListener);

TEST_F(EventsTest, ReEnabledComponentIsSubscribedOnceAndDestroyedOneIsSkipped) {
  TestKit::GameTestContext ctx;
  ctx.Load(R"({"objects": [{"name": "A", "components": [{"type": "WinListener"}]},
                           {"name": "B", "components": [{"type": "WinListener"}]}]})");
  Engine::GameObject* a = ctx.scene().Find("A");
  auto* first = a->GetComponent<WinListener>();
  a->SetActive(false);
  a->SetActive(true);  // A now listens after B
  WinListener::totalWins = 0;
  Events::GameWin(false);
  EXPECT_EQ(first->wins, 1);
  EXPECT_EQ(WinListener::totalWins, 2);
  EXPECT_EQ(Events::OnGameWin.SubscriberCount(), 2u);

  // B destroys A during a raise: the raise still holds A's entry from before
  // and must skip it, not call into a destroyed component.
  ctx.scene().Find("B")->GetComponent<WinListener>()->scene = &ctx.scene();
  ctx.scene().Find("B")->GetComponent<WinListener>()->victim = a;
  WinListener::totalWins = 0;
  Events::GameWin(false);
  EXPECT_EQ(WinListener::totalWins, 1);
  EXPECT_EQ(Events::OnGameWin.SubscriberCount(), 1u);
}

TEST_F(EventsTest, EventLogWritesOneLinePerRaiseInOrder) {
  const std::string dir = TestKit::MakeTempDir();
  const std::string path = dir + "/events.jsonl";
  EventLog::Open(path);
  Events::GameWin(true);
  Events::UpdateBonus(BonusType::Laser, 2, 1);
  Events::Upgrade(Data::UpgradeType::ShootDamage, 3);
  Events::DownTouchPanel({10, 20});
  EventLog::Close();
  const std::string text = TestKit::ReadFile(path);
  const std::vector<std::string> expected = {
      R"("event": "OnGameWin", "args": [true]})",
      R"("event": "OnUpdateBonus", "args": ["Laser", 2, 1]})",
      R"("event": "OnUpgrade", "args": ["ShootDamage", 3]})",
      R"("event": "OnDownTouchPanel", "args": [[10, 20]]})",
  };
  size_t at = 0;
  for (const std::string& e : expected) {
    size_t found = text.find(e, at);
    ASSERT_NE(found, std::string::npos) << e << "\nin\n" << text;
    at = found;
  }
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  EXPECT_EQ(text.rfind("{\"frame\": ", 0), 0u);
  TestKit::RemoveTree(dir);
}

// With a player state loaded, the moments that start, turn and end a run say
// where it stands (the balance report reads them); other lines stay as they were.
TEST_F(EventsTest, EventLogAddsTheRunStateToRunMoments) {
  const std::string dir = TestKit::MakeTempDir();
  const std::string path = dir + "/events.jsonl";
  PlayerState state;  // player level 0, stage 0; no level: progress and time 0
  App::Init(nullptr, nullptr, nullptr, &state);
  EventLog::Open(path);
  Events::GameStarted();
  Events::UpdateBonus(BonusType::Laser, 0, 1);
  Events::BossStart();
  Events::GameLose();
  Events::GameWin(false);
  Events::GameExit();
  EventLog::Close();
  const std::string text = TestKit::ReadFile(path);
  const std::string run = R"(, "state": {"level": 0, "stage": 0, "progress": 0.0000, "played": 0.000, "coins": )";
  for (const char* e : {"OnGameStarted\", \"args\": []", "OnBossStart\", \"args\": []", "OnGameLose\", \"args\": []",
                        "OnGameWin\", \"args\": [false]", "OnGameExit\", \"args\": []"})
    EXPECT_NE(text.find(std::string(e) + run), std::string::npos) << e << "\nin\n" << text;
  EXPECT_NE(text.find(R"("event": "OnUpdateBonus", "args": ["Laser", 0, 1]})"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
  TestKit::RemoveTree(dir);
}

}  // namespace
