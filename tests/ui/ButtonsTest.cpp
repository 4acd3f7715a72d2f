// The springy button (clicks, long presses, the spring's clock), the upgrade
// button's purchase and looks, and the menu's pulse and upgrades pop-up.
#include <gtest/gtest.h>

#include <string>

#include "data/CurrencySO.h"
#include "data/EconomyFixture.h"
#include "data/UpgradeSO.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Label.h"
#include "ui/BlobButton.h"
#include "ui/PanelMenu.h"
#include "ui/UpgradeButton.h"

using namespace Engine;
using Data::CurrencySO;
using Data::UpgradeSO;

namespace {

// gtest builds a fresh fixture for each test, so the click counters and the config pointers start
// anew. The tests call the pointer handlers and OnClick methods directly and move the clock
// through context, so no real input is involved.
class ButtonsTest : public ::testing::Test, protected TestKit::EconomyFixture {
 protected:
  void SetUp() override {
    // The bank starts at 0 coins, so each test sets its own balance, and the three configs must be
    // written before GetConfig asks for them by name.
    WriteConfig("Bank", R"({"type": "CurrencySO", "_type": "TotalCoins", "_startCount": 0})");
    WriteConfig("Damage", R"({"type": "UpgradeSO", "_type": "ShootDamage", "_startLevel": 1,
                              "_startPrice": 250, "_addPrice": 100, "_multPrice": 1.25})");
    // Adding 0 and multiplying by 1 keeps this price at 400 on every level, a fixed mark to
    // compare with the rising price of Damage.
    WriteConfig("Speed", R"({"type": "UpgradeSO", "_type": "ShootFireRate", "_startLevel": 1,
                             "_startPrice": 400, "_addPrice": 0, "_multPrice": 1})");
    bank = Assets::GetConfig<CurrencySO>("Bank");
    damage = Assets::GetConfig<UpgradeSO>("Damage");
    speed = Assets::GetConfig<UpgradeSO>("Speed");
    bank->Initialize();
    damage->Initialize();
    speed->Initialize();
  }
  // The time scale is static and outlives the fixture. Several tests leave it at 0, which would
  // freeze game time in whatever test runs next.
  void TearDown() override { Time::SetTimeScale(1); }

  // A springy button (wide by default: 300 x 100) counting its clicks and
  // long presses.
  BlobButton* MakeBlob(const std::string& fields = "", const char* size = "[300, 100]") {
    // The extra fields are pasted straight after the type's closing quote, so a non-empty string
    // must begin with its own comma, as in , "unscaledTime": true. The empty default leaves the
    // JSON valid.
    context->Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Blob", "components": [{"type": "RectTransform", "sizeDelta": )" +
                  std::string(size) + R"(}, {"type": "Image"},
        {"type": "BlobButton")" +
                  fields + R"(}]}]}]})");
    BlobButton* b = context->scene().Find("Canvas/Blob")->GetComponent<BlobButton>();
    // The listeners capture the fixture, so counts add up over every button a test makes; a test
    // that makes several has to reset them itself.
    b->onClick.AddListener([this] { ++clicks; });
    b->onLongPress.AddListener([this] { ++longPresses; });
    return b;
  }
  Vec3 Scale(BlobButton* b) { return b->transform()->localScale(); }

  // Fetched once in SetUp. The tests that call Restart() work on the springy button alone and do
  // not use these pointers afterwards.
  CurrencySO* bank = nullptr;
  UpgradeSO* damage = nullptr;
  UpgradeSO* speed = nullptr;
  int clicks = 0, longPresses = 0;
  PointerEventData e;
};

TEST_F(ButtonsTest, LongPressClickAndTheirCancellations) {
  struct Case {
    const char* what;
    float holdBefore;  // seconds held before the first release step
    bool exitFirst;    // finger slides off, then keeps holding a second
    bool releaseOver;  // released over the button (click)
    float timeScale;
    int clicks, longPresses;
  };
  // The rows place the long press between 0.6 s, which is too short, and 1.1 s, which is enough.
  // The sliding row stays pressed for 0.3 + 1.0 = 1.3 s, long enough to fire had the exit not
  // cancelled it.
  const Case cases[] = {
      {"a short tap clicks only", 0.2f, false, true, 1, 1, 0},
      {"a hold fires the long press; releasing over it clicks too", 1.1f, false, true, 1, 1, 1},
      {"releasing before the time cancels it", 0.6f, false, false, 1, 0, 0},
      {"sliding off cancels it, though it stays pressed", 0.3f, true, false, 1, 0, 0},
      {"the long press waits for game time", 2.0f, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clicks = longPresses = 0;
    Restart();
    BlobButton* b = MakeBlob();
    Time::SetTimeScale(c.timeScale);
    b->OnPointerDown(e);
    EXPECT_TRUE(b->pressing);
    context->StepSeconds(c.holdBefore);
    if (c.exitFirst) {
      b->OnPointerExit(e);
      EXPECT_TRUE(b->pressing);
      context->StepSeconds(1.0f);
    }
    b->OnPointerUp(e);
    // The click follows the release, as when a finger lifts over the button; leaving it out stands
    // for a release elsewhere.
    if (c.releaseOver) b->OnPointerClick(e);
    EXPECT_FALSE(b->pressing);
    context->StepSeconds(1.5f);  // a cancelled long press must not fire later
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(longPresses, c.longPresses);
    // pressing tells that the finger is down, while pressed is set by the click: a long press or a
    // release without a click leaves it false.
    EXPECT_EQ(b->pressed, c.releaseOver);
    // Back to normal before the next row, whose Restart() and MakeBlob() run ahead of its own time
    // scale.
    Time::SetTimeScale(1);
  }
}

TEST_F(ButtonsTest, InputsOffIgnoresPressAndClickButNotRelease) {
  BlobButton* b = MakeBlob(R"(, "enableInputs": false)");
  b->OnPointerDown(e);
  b->OnPointerClick(e);
  EXPECT_FALSE(b->pressing);
  EXPECT_EQ(clicks, 0);
  // Set by hand, since the ignored press cannot set it. This stands for inputs being switched off
  // in the middle of a press: the release must still get through, or the button would stay held
  // and swollen.
  b->pressing = true;
  b->OnPointerUp(e);
  EXPECT_FALSE(b->pressing);
  EXPECT_EQ(b->needScale(), 1.0f);
}

TEST_F(ButtonsTest, TheSpringSwellsTheLongSideLessAndFollowsItsClock) {
  BlobButton* b = MakeBlob();
  context->Step(2);  // the first frame with a size measures the ratio
  b->OnPointerDown(e);
  context->StepSeconds(0.5f);
  // For example, a height of 1.15 goes with a width of (1.15 - 1) / 3 + 1 = 1.05.
  EXPECT_GT(Scale(b).y, 1.05f);
  EXPECT_LE(Scale(b).y, 1.2f);
  // x = (y - 1) / ratio + 1 for a 3:1 button
  EXPECT_NEAR(Scale(b).x, (Scale(b).y - 1) / 3 + 1, 1e-4f);
  b->OnPointerUp(e);

  // Game-time spring: stands still at time scale 0, even after a jump.
  context->StepSeconds(1.0f);
  Time::SetTimeScale(0);
  // Taken after a second of running time since the release, so the comparison starts from a spring
  // that has had time to settle.
  const float before = b->currentScaleY();
  b->Jump();
  context->StepSeconds(0.3f);
  EXPECT_EQ(b->currentScaleY(), before);
  EXPECT_NEAR(Scale(b).y, before, 1e-6f);

  // A tall button (1:3) swells less upwards; the reduced height is the
  // spring's own position.
  Restart();
  Time::SetTimeScale(1);
  BlobButton* tall = MakeBlob("", "[100, 300]");
  context->Step(2);
  tall->OnPointerDown(e);
  context->StepSeconds(0.5f);
  EXPECT_GT(Scale(tall).x, 1.05f);
  EXPECT_NEAR(Scale(tall).y, (Scale(tall).x - 1) / 3 + 1, 0.01f);
  EXPECT_EQ(tall->currentScaleY(), Scale(tall).y);

  // Real-time spring: moves at time scale 0.
  Restart();
  BlobButton* real = MakeBlob(R"(, "unscaledTime": true)");
  // Stopped before the first step, so any movement seen below can come from real time alone.
  Time::SetTimeScale(0);
  context->Step(2);
  real->Jump();
  context->Step(3);
  EXPECT_GT(Scale(real).y, 1.0f);
}

TEST_F(ButtonsTest, UpgradeButtonBuysOnlyWhatTheBankCovers) {
  context->Load(R"({"objects": [{"name": "Row", "components": [
      {"type": "UpgradeButton", "_upgrade": "Damage", "_currency": "Bank", "_levelText": "Row/Level",
       "_priceText": "Row/Price", "_enablebGO": "Row/On", "_disabledGO": "Row/Off"}],
    "children": [
      {"name": "Level", "components": [{"type": "Label"}]}, {"name": "Price", "components": [{"type": "Label"}]},
      {"name": "On", "components": []}, {"name": "Off", "components": []}]}]})");
  Scene& s = context->scene();
  auto* row = s.Find("Row")->GetComponent<UpgradeButton>();
  // These look the objects up again at each call, so they read the present state. Find has to
  // reach inactive objects too, because one of On and Off is inactive at every check.
  auto text = [&](const char* p) { return s.Find(p)->GetComponent<Label>()->text(); };
  auto on = [&] { return s.Find("Row/On")->activeSelf(); };
  auto off = [&] { return s.Find("Row/Off")->activeSelf(); };

  EXPECT_EQ(text("Row/Level"), "1");
  EXPECT_EQ(text("Row/Price"), "250");
  EXPECT_FALSE(on());
  EXPECT_TRUE(off());

  row->OnClick();  // 0 coins: nothing changes
  EXPECT_EQ(damage->Level(), 1);
  EXPECT_EQ(bank->Count(), 0.0f);

  bank->AddCoins(1000, Data::CoinChange::Notify);  // the looks follow the bank at once
  EXPECT_TRUE(on());
  EXPECT_FALSE(off());

  row->OnClick();  // 250 spent; the next price is (250 + 100 * 1) * 1.25
  EXPECT_EQ(damage->Level(), 2);
  EXPECT_FLOAT_EQ(bank->Count(), 750.0f);
  EXPECT_FLOAT_EQ(damage->Price(), 437.5f);
  EXPECT_EQ(text("Row/Level"), "2");
  // Only the label is rounded: the next purchase takes the exact 437.5, leaving 750 - 437.5 =
  // 312.5.
  EXPECT_EQ(text("Row/Price"), "438");
  row->OnClick();  // 437.5 more
  EXPECT_FLOAT_EQ(bank->Count(), 312.5f);
  EXPECT_FALSE(on());  // the third level costs more than what is left
  EXPECT_TRUE(off());
  // Refused for lack of coins, so the level stays at the 3 reached by the purchase before.
  row->OnClick();
  EXPECT_EQ(damage->Level(), 3);
}

TEST_F(ButtonsTest, MenuUpgradeButtonPulsesWhileEitherUpgradeIsAffordable) {
  context->Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Menu", "components": [{"type": "RectTransform"},
      {"type": "PanelMenu", "_upgradesPanel": "Canvas/Menu/Upgrades", "_mainPanel": "Canvas/Menu/Main",
       "_upgradeDamage": "Damage", "_upgradeSpeed": "Speed", "_currency": "Bank",
       "_upgradeButton": "Canvas/Menu/Main/Upgrade"}],
     "children": [
      {"name": "Main", "children": [
        {"name": "Upgrade", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "BlobButton"}]}]},
      {"name": "Upgrades", "components": [{"type": "RectTransform"}], "active": false}]}]}]})");
  auto* button = context->scene().Find("Canvas/Menu/Main/Upgrade")->GetComponent<BlobButton>();
  struct Row {
    float coins;
    bool pulse;
  };
  // Damage costs 250, speed 400: either one is enough.
  for (Row r : {Row{0, false}, Row{249, false}, Row{250, true}, Row{100, false}, Row{400, true}}) {
    bank->SetCoins(r.coins, Data::CoinChange::Notify);
    EXPECT_EQ(button->alwaysPulse, r.pulse) << r.coins;
  }
  // Damage bought up beyond the bank: the cheaper speed still makes it pulse.
  damage->AddLevel(3, false);
  bank->SetCoins(399, Data::CoinChange::Notify);
  EXPECT_FALSE(button->alwaysPulse);
  bank->SetCoins(400, Data::CoinChange::Notify);
  EXPECT_TRUE(button->alwaysPulse);
}

TEST_F(ButtonsTest, UpgradesPopupSlidesInAndOutOnRealTimeAndIgnoresClicksWhileSliding) {
  context->Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Menu", "components": [{"type": "RectTransform"},
      {"type": "PanelMenu", "_upgradesPanel": "Canvas/Menu/Upgrades", "_currency": "Bank"}],
     "children": [{"name": "Upgrades", "components": [{"type": "RectTransform"}], "active": false}]}]}]})");
  auto* menu = context->scene().Find("Canvas/Menu")->GetComponent<PanelMenu>();
  GameObject* popup = context->scene().Find("Canvas/Menu/Upgrades");
  const float width = 1080.0f;  // the canvas' width in its units, whatever the screen
  // With game time stopped, the slides below can finish only if they run on real time.
  Time::SetTimeScale(0);
  menu->OnClick_ShowUpgrades();
  EXPECT_TRUE(popup->activeSelf());
  // The pop-up is placed one canvas width to the left as soon as it is shown, before any frame has
  // run.
  EXPECT_FLOAT_EQ(popup->transform()->localPosition().x, -width);
  context->StepSeconds(0.1f);
  menu->OnClick_HideUpgrades();  // still sliding in: ignored
  // 0.1 + 0.25 = 0.35 s since the show, enough for the slide to end. Had the early hide been
  // taken, the pop-up would not be resting active at 0.
  context->StepSeconds(0.25f);
  EXPECT_NEAR(popup->transform()->localPosition().x, 0.0f, 1e-3f);
  EXPECT_TRUE(popup->activeSelf());
  menu->OnClick_HideUpgrades();
  context->StepSeconds(0.35f);
  EXPECT_FALSE(popup->activeSelf());
  // It leaves to the right, not back the way it came, and is switched off once it is out.
  EXPECT_NEAR(popup->transform()->localPosition().x, width, 1e-3f);
}

}  // namespace
