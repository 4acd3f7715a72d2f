// The coin counter: the count animation, its retargeting, and the button
// bounce.
#include <gtest/gtest.h>

#include "EconomyFixture.h"
#include "data/CurrencyDisplay.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Label.h"

using namespace Engine;
using Data::CurrencyDisplay;
using Data::CurrencySO;

namespace displaytest {
// Stands in for the springy button: anything with a reflected Jump.
class JumpProbe : public Component {
 public:
  int jumps = 0;
  void Jump() { ++jumps; }
  // The component is reached by the method's name, so the string "Jump" must stay registered for
  // the display's button to bounce here.
  static void Reflect(ClassBuilder<JumpProbe>& b) { b.Method("Jump", &JumpProbe::Jump); }
};
CD_REGISTER_COMPONENT(JumpProbe);
}  // namespace displaytest

using displaytest::JumpProbe;

namespace {
class CurrencyDisplayTest : public ::testing::Test, protected TestKit::EconomyFixture {
 protected:
  // The bank is initialized before the scene loads, so the display already finds 40 coins when it
  // is enabled and no test starts from an unset count.
  void SetUp() override {
    WriteConfig("Bank", R"({"type": "CurrencySO", "_type": "TotalCoins", "_startCount": 40})");
    bank = Assets::GetConfig<CurrencySO>("Bank");
    bank->Initialize();
    context->Load(R"({"objects": [
      {"name": "Counter", "components": [
        {"type": "CurrencyDisplay", "_countText": "Counter/Text", "_currency": "Bank", "_button": "Counter/Button"}],
       "children": [
        {"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
        {"name": "Button", "components": [{"type": "JumpProbe"}]}]}]})");
  }
  std::string Shown() { return context->scene().Find("Counter/Text")->GetComponent<Label>()->text(); }
  int Jumps() { return context->scene().Find("Counter/Button")->GetComponent<JumpProbe>()->jumps; }
  CurrencyDisplay* Display() { return context->scene().Find("Counter")->GetComponent<CurrencyDisplay>(); }
  CurrencySO* bank = nullptr;
};
}  // namespace

TEST_F(CurrencyDisplayTest, ASecondChangeRetargetsTheRunningCount) {
  EXPECT_EQ(Shown(), "40");
  EXPECT_EQ(Jumps(), 1);  // enabling starts a count, which bounces once
  // 18 steps are 0.3 s, so a step is 1/60 s and 70 steps outlast the one-second count.
  context->Step(70);
  EXPECT_FALSE(Display()->IsCounting());

  bank->AddCoins(960, Data::CoinChange::Notify);  // 40 -> 1000
  EXPECT_EQ(Jumps(), 2);
  context->Step(18);                              // 0.3 s
  // At this point the count has covered 0.3 of the way from 40 to 1000, about 328. The second
  // change makes 1000 the new starting value, yet neither restarts the clock nor bounces the
  // button again.
  bank->AddCoins(500, Data::CoinChange::Notify);  // 1000 -> 1500, same clock
  EXPECT_EQ(Jumps(), 2);
  context->Step(37);  // 55 frames after the first change
  EXPECT_TRUE(Display()->IsCounting());
  // This gives 1458.3, shown as 1.46K. A restarted clock would stand at 37/60 and show 1.31K
  // instead.
  EXPECT_EQ(Shown(), "1.46K");  // 1000 + 500 * 55/60
  // 62 frames after the first change, the single one-second clock has run out.
  context->Step(7);
  EXPECT_FALSE(Display()->IsCounting());
  EXPECT_EQ(Shown(), "1.50K");
}

TEST_F(CurrencyDisplayTest, ADisabledCounterIgnoresChangesAndCatchesUpWhenEnabled) {
  context->Step(70);
  GameObject* counter = context->scene().Find("Counter");
  counter->SetActive(false);
  bank->AddCoins(123456, Data::CoinChange::Notify);
  EXPECT_EQ(Shown(), "40");
  counter->SetActive(true);
  // No step has run since enabling, so the label must catch up at once rather than count up from
  // 40.
  EXPECT_EQ(Shown(), "123K");
  // One bounce came from the first enabling and one from this one; the change made while inactive
  // added none.
  EXPECT_EQ(Jumps(), 2);
  // Enabling again must not leave a second subscription behind, or each change would be handled
  // twice.
  EXPECT_EQ(bank->onUpdate().SubscriberCount(), 1u);
  context->Step(62);
  EXPECT_EQ(Shown(), "123K");
}

TEST_F(CurrencyDisplayTest, AnIconNotYetDrawnIsOneWarning) {
  WriteConfig("Best", R"({"type": "CurrencySO", "_type": "BestScore", "_icon": "icon_not_drawn_yet"})");
  Assets::GetConfig<CurrencySO>("Best")->Initialize();
  // The capture starts before the load so that a warning given while the scene is built is counted
  // too.
  LogCapture capture;
  context->Load(R"({"objects": [{"name": "Best", "components": [
      {"type": "CurrencyDisplay", "_countText": "Best/Text", "_icon": "Best/Icon", "_currency": "Best"}],
     "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
                  {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]})");
  // Two frames give a warning repeated on every frame the chance to push the count above one.
  context->Step(2);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(capture.Contains("icon_not_drawn_yet"));
  EXPECT_EQ(context->scene().Find("Best/Text")->GetComponent<Label>()->text(), "0");
}
