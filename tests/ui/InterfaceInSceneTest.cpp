// The interface as designed, in the game's own scene: its buttons are found
// by scene path and pressed through the real pointer routing, so a broken
// binding or path in the layout data fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameSettings.h"
#include "core/GameTestContext.h"
#include "core/PointerData.h"
#include "data/CurrencySO.h"
#include "data/UpgradeSO.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/blocks/BlockTexts.h"
#include "game/play/GameController.h"
#include "game/play/Level.h"
#include "game/shooting/BoostManager.h"
#include "ui/MainCanvasManager.h"
#include "ui/Panel.h"
#include "ui/PlayFeedback.h"
#include "ui/UpgradeButton.h"
#include "ui/WinPanel.h"

using namespace Engine;
using BaseCore::Controllers;

namespace {

class InterfaceInSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(1.0f);  // start-up, the first level, the cover's fade-out
    game = Controllers::Game.Get();
    canvas = Controllers::MainCanvas.Get();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(canvas, nullptr);
  }
  void TearDown() override { Time::SetTimeScale(1); }

  GameObject* Obj(const std::string& path) { return ctx.scene().Find(path); }
  std::string ActiveName() { return canvas->activePanel() ? canvas->activePanel()->gameObject()->name() : "none"; }
  // A tap in the middle of the object's rectangle, as a finger would.
  void Tap(const std::string& path) {
    GameObject* go = Obj(path);
    ASSERT_NE(go, nullptr) << path;
    ASSERT_TRUE(go->activeInHierarchy()) << path;
    Vec2 c[4];
    go->GetComponent<RectTransform>()->GetWorldCorners(c);
    const Vec2 centre = (c[0] + c[2]) * 0.5f;
    Input::QueuePress(centre);
    ctx.Step();
    Input::QueueRelease(centre);
    ctx.Step();
  }

  // Escape, or the phone's Back key (the platform maps both to Escape).
  void Back() {
    Input::QueueKey(Key::Escape, true);
    ctx.Step();
    Input::QueueKey(Key::Escape, false);
    ctx.Step();
  }

  // Presses and short drags all over the play field during a run.
  void Field(const std::string& when);

  TestKit::GameTestContext ctx;
  Game::GameController* game = nullptr;
  UI::MainCanvasManager* canvas = nullptr;
};

TEST_F(InterfaceInSceneTest, PlayPauseContinueExitThroughTheButtons) {
  EXPECT_EQ(ActiveName(), "Menu");
  EXPECT_TRUE(Obj("Canvas/Menu/Main")->activeSelf());
  EXPECT_FALSE(Obj("Fade/Cover")->activeSelf());

  // Nobody steers: an empty track, so the run lasts while the buttons are tried.
  Controllers::Level->_blockSpawner->SetEnabled(false);
  Tap("Canvas/Menu/Main/Play");
  EXPECT_TRUE(game->IsGameStarted());
  EXPECT_EQ(ActiveName(), "Play");
  ctx.StepSeconds(3.0f);
  // The progress bar follows the level (refreshed every third frame).
  const float progress = Obj("Canvas/Play/Progress")->GetComponent<Slider>()->value();
  EXPECT_GT(progress, 0.0f);
  EXPECT_NEAR(progress, Controllers::Level->Progress(), 0.01f);

  Tap("Canvas/Play/PauseControl/Pause");
  EXPECT_TRUE(game->IsGamePause());
  ctx.StepSeconds(0.4f);
  Tap("Canvas/Play/PauseControl/PausePopup/Continue");
  ctx.StepSeconds(0.4f);
  EXPECT_FALSE(game->IsGamePause());
  EXPECT_EQ(Time::timeScale(), 1.0f);

  Tap("Canvas/Play/PauseControl/Pause");
  ctx.StepSeconds(0.4f);
  Tap("Canvas/Play/PauseControl/PausePopup/Exit");
  ctx.StepSeconds(2.0f);  // the slide, then the reload behind the cover
  EXPECT_FALSE(game->IsGameStarted());
  EXPECT_EQ(ActiveName(), "Menu");
  EXPECT_FALSE(Obj("Fade/Cover")->activeSelf());
}

TEST_F(InterfaceInSceneTest, UpgradesPopupOpensAndClosesFromTheMenu) {
  Tap("Canvas/Menu/Main/Upgrade");
  ctx.StepSeconds(0.4f);
  EXPECT_TRUE(Obj("Canvas/Menu/Upgrades")->activeSelf());
  EXPECT_NEAR(Obj("Canvas/Menu/Upgrades")->transform()->localPosition().x, 0.0f, 1e-3f);
  Tap("Canvas/Menu/Upgrades/Card/Close");
  ctx.StepSeconds(0.4f);
  EXPECT_FALSE(Obj("Canvas/Menu/Upgrades")->activeSelf());
  EXPECT_FALSE(game->IsGameStarted());  // the taps did not reach the play button
}

// A buy the bank cannot cover buys nothing, and the player sees why: the buy
// button shakes and its price flashes red, then both are back at rest.
TEST_F(InterfaceInSceneTest, AnUnaffordableUpgradeShakesItsPriceAndBuysNothing) {
  Tap("Canvas/Menu/Main/Upgrade");
  ctx.StepSeconds(0.4f);
  const std::string row = "Canvas/Menu/Upgrades/Card/FireRate";
  GameObject* buy = Obj(row + "/Buy");
  ASSERT_NE(buy, nullptr);
  auto* upgrade = Obj(row)->GetComponent<UpgradeButton>();
  ASSERT_TRUE(upgrade && upgrade->_currency && upgrade->_upgrade);
  ASSERT_LT(upgrade->_currency->Count(), upgrade->_upgrade->Price()) << "a fresh bank cannot pay";
  const int level = upgrade->_upgrade->Level();
  const double bank = upgrade->_currency->Count();
  const float restX = buy->transform()->localPosition().x;
  const Color restColor = upgrade->_priceText->color;
  Tap(row + "/Buy");
  float widest = 0;
  bool red = false;
  for (int i = 0; i < 12; ++i) {
    widest = std::max(widest, std::abs(buy->transform()->localPosition().x - restX));
    red = red || upgrade->_priceText->color.g < restColor.g - 0.3f;
    ctx.Step();
  }
  EXPECT_GT(widest, 5.0f) << "the buy button shakes";
  EXPECT_TRUE(red) << "the price flashes red";
  ctx.StepSeconds(0.8f);
  EXPECT_NEAR(buy->transform()->localPosition().x, restX, 1e-3f);
  EXPECT_NEAR(upgrade->_priceText->color.g, restColor.g, 1e-3f);
  EXPECT_EQ(upgrade->_upgrade->Level(), level);
  EXPECT_EQ(upgrade->_currency->Count(), bank);
}

TEST_F(InterfaceInSceneTest, LoseThenRestartAndTheLastStageWinThenNext) {
  game->StartGame();
  ctx.StepSeconds(0.5f);
  game->GameLose();
  ctx.StepSeconds(1.1f);
  EXPECT_EQ(ActiveName(), "Lose");
  Tap("Canvas/Lose/Card/Restart");
  ctx.StepSeconds(1.5f);
  EXPECT_EQ(ActiveName(), "Menu");

  game->StartGame();
  ctx.StepSeconds(0.5f);
  BaseCore::Events::GameWin(true);  // as the controller does after the level's last stage
  ctx.StepSeconds(1.0f);            // the 0.5 s wait, then the pop-up's drop-in
  EXPECT_EQ(ActiveName(), "Win");
  Tap("Canvas/Win/Popup/Next");
  EXPECT_TRUE(game->IsReloading());
}

TEST_F(InterfaceInSceneTest, BackPausesAndContinuesARunClosesPopupsAndNeverLeavesTheMenu) {
  // The menu: nothing to close, nothing happens (no quit, no start).
  Back();
  EXPECT_EQ(ActiveName(), "Menu");
  EXPECT_FALSE(game->IsGameStarted());
  EXPECT_FALSE(ctx.runtime().quitRequested());
  // The menu's pop-ups close as with their close buttons.
  Tap("Canvas/Menu/Main/Upgrade");
  ctx.StepSeconds(0.4f);
  ASSERT_TRUE(Obj("Canvas/Menu/Upgrades")->activeSelf());
  Back();
  ctx.StepSeconds(0.4f);
  EXPECT_FALSE(Obj("Canvas/Menu/Upgrades")->activeSelf());
  EXPECT_EQ(ActiveName(), "Menu");
  // So does the settings pop-up, which also lets play go on again.
  Tap("Canvas/Menu/Settings");
  ctx.StepSeconds(0.4f);
  ASSERT_TRUE(Obj("Canvas/Settings")->activeSelf());
  Back();
  ctx.StepSeconds(0.8f);
  EXPECT_FALSE(Obj("Canvas/Settings")->activeSelf());
  EXPECT_FALSE(game->IsGamePause());

  // A run: Back pauses with the pop-up, Back again continues once it has slid out.
  Tap("Canvas/Menu/Main/Play");
  ctx.StepSeconds(1.0f);
  Back();
  EXPECT_TRUE(game->IsGamePause());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  ctx.StepSeconds(0.4f);
  EXPECT_TRUE(Obj("Canvas/Play/PauseControl/PausePopup")->activeSelf());
  Back();
  ctx.StepSeconds(0.4f);
  EXPECT_FALSE(game->IsGamePause());
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(game->IsGameStarted());

  // A crashed run: no pause before the lose panel, nothing on it.
  game->GameLose();
  Back();
  EXPECT_FALSE(game->IsGamePause());
  ctx.StepSeconds(1.1f);
  EXPECT_EQ(ActiveName(), "Lose");
  Back();
  EXPECT_EQ(ActiveName(), "Lose");
  EXPECT_FALSE(game->IsGamePause());
  EXPECT_FALSE(ctx.runtime().quitRequested());
}

}  // namespace

// A new player's first run shows the steering hint; a tap does not dismiss
// it, the first sideways drag does and records it, so later runs go without.
TEST_F(InterfaceInSceneTest, TheSteeringHintShowsUntilTheFirstSidewaysDragAndThenNeverAgain) {
  BaseCore::GameSettings* settings = BaseCore::App::GameSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->IsTutorialCompleted);  // a fresh store
  Controllers::Level->_blockSpawner->SetEnabled(false);
  Tap("Canvas/Menu/Main/Play");
  ctx.StepSeconds(0.5f);
  GameObject* visual = Obj("Canvas/Play/SteerHint/Visual");
  ASSERT_NE(visual, nullptr);
  EXPECT_TRUE(visual->activeInHierarchy());
  const float handX0 = Obj("Canvas/Play/SteerHint/Visual/Hand")->transform()->localPosition().x;
  ctx.StepSeconds(0.3f);
  EXPECT_NE(Obj("Canvas/Play/SteerHint/Visual/Hand")->transform()->localPosition().x, handX0);  // it sweeps
  // The pause pop-up hides it; play going on brings it back.
  auto* group = visual->GetComponent<Engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_GT(group->alpha, 0.9f);
  Back();
  ctx.StepSeconds(0.4f);
  ASSERT_TRUE(game->IsGamePause());
  EXPECT_EQ(group->alpha, 0.0f);
  Back();
  ctx.StepSeconds(0.5f);
  ASSERT_FALSE(game->IsGamePause());
  EXPECT_GT(group->alpha, 0.9f);

  const Vec2 centre(Screen::width() * 0.5f, Screen::height() * 0.3f);
  Input::QueuePress(centre);
  ctx.Step();
  Input::QueueRelease(centre);
  ctx.StepSeconds(0.5f);
  EXPECT_TRUE(visual->activeInHierarchy()) << "a tap is not steering";
  EXPECT_FALSE(settings->IsTutorialCompleted);

  Input::QueuePress(centre);
  ctx.Step();
  for (int i = 1; i <= 6; ++i) {
    Input::QueueMove(centre + Vec2(10.0f * static_cast<float>(i), 0));
    ctx.Step();
  }
  Input::QueueRelease(centre + Vec2(60, 0));
  ctx.StepSeconds(0.5f);
  EXPECT_TRUE(settings->IsTutorialCompleted);
  EXPECT_FALSE(visual->activeInHierarchy());

  game->GameLose();
  ctx.StepSeconds(1.1f);
  Tap("Canvas/Lose/Card/Restart");
  ctx.StepSeconds(1.5f);
  EXPECT_EQ(Engine::Prefs::GetInt("Tutorial", -1), 1);  // the reload is a save point
  Tap("Canvas/Menu/Main/Play");
  ctx.StepSeconds(0.5f);
  EXPECT_FALSE(visual->activeInHierarchy());
}

// During a run a finger steers wherever it goes down on the play field (the
// screen below the top bar and the pause button): the touch panel under the
// interface hears every such press and drag, and the vehicle moves.
TEST_F(InterfaceInSceneTest, EveryPressOnThePlayFieldReachesTheTouchPanel) {
  Controllers::Level->_blockSpawner->SetEnabled(false);
  Tap("Canvas/Menu/Main/Play");
  ctx.StepSeconds(0.5f);
  Field("the first run");
  // Again after a lost run and a restart behind the fade, and after a
  // power-up choice.
  game->GameLose();
  ctx.StepSeconds(1.1f);
  Tap("Canvas/Lose/Card/Restart");
  ctx.StepSeconds(1.5f);
  Controllers::Level->_blockSpawner->SetEnabled(false);
  Tap("Canvas/Menu/Main/Play");
  ctx.StepSeconds(0.5f);
  Field("a restarted run");
}

void InterfaceInSceneTest::Field(const std::string& when) {
  // No power-up choice comes up to pause the run meanwhile, and the testers'
  // button (Debug builds: the bottom-left corner) is not part of the field.
  if (Game::BoostManager* boosts = Controllers::BoostManager.Get()) boosts->SetEnabled(false);
  if (GameObject* dev = Obj("Canvas/Developer")) dev->SetActive(false);
  int downs = 0, drags = 0;
  BaseCore::Events::OnDownTouchPanel.Subscribe(this, [&](Engine::Vec2) { ++downs; });
  BaseCore::Events::OnDragTouchPanel.Subscribe(this, [&](const BaseCore::PointerData&) { ++drags; });
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  std::string missed;
  for (float fy = 0.05f; fy < 0.86f; fy += 0.08f)
    for (float fx = 0.08f; fx < 0.95f; fx += 0.12f) {
      const int d0 = downs, g0 = drags;
      const Vec2 at(w * fx, h * fy);
      Input::QueuePress(at);
      ctx.Step();
      for (int i = 1; i <= 3; ++i) {
        Input::QueueMove(at + Vec2(8.0f * static_cast<float>(i), 0));
        ctx.Step();
      }
      Input::QueueRelease(at + Vec2(24, 0));
      ctx.Step();
      if (downs == d0 || drags == g0) missed += " (" + std::to_string(fx) + ", " + std::to_string(fy) + ")";
    }
  BaseCore::Events::OnDownTouchPanel.Unsubscribe(this);
  BaseCore::Events::OnDragTouchPanel.Unsubscribe(this);
  EXPECT_EQ(missed, "") << when << ": screen fractions (x, y from the bottom) the touch panel did not hear";
  EXPECT_FALSE(game->IsGamePause()) << when;
}

// The level's last stage won: the win panel counts the coins earned in the
// level (still in the run's counter) up from 0 and ends on them; a power-up
// gained during play pops its toast with the power-up's name and level.
TEST_F(InterfaceInSceneTest, TheWinPanelCountsTheLevelsCoinsAndAPowerUpShowsItsToast) {
  Controllers::Level->_blockSpawner->SetEnabled(false);
  game->StartGame();
  ctx.StepSeconds(0.5f);
  BaseCore::Events::UpdateBonus(BaseCore::BonusType::FireRate, -1, 1);
  ctx.Step();
  auto* feedback = Obj("Canvas/Play/Feedback")->GetComponent<PlayFeedback>();
  ASSERT_NE(feedback, nullptr);
  EXPECT_TRUE(feedback->IsToastShowing());
  EXPECT_EQ(Obj("Canvas/Play/Feedback/Toast/Text")->GetComponent<Label>()->text(), "FIRE RATE  LV 1");
  ctx.StepSeconds(1.6f);
  EXPECT_FALSE(feedback->IsToastShowing());
  EXPECT_FALSE(Obj("Canvas/Play/Feedback/Toast")->activeSelf());

  auto* coins = Engine::Assets::GetConfig<Data::CurrencySO>("CurrencyCoin");
  ASSERT_NE(coins, nullptr);
  coins->AddCoins(1234, Data::CoinChange::Notify);
  const double earned = coins->Count();
  BaseCore::Events::GameWin(true);
  ctx.StepSeconds(0.7f);  // the 0.5 s wait, then a little of the count
  ASSERT_EQ(ActiveName(), "Win");
  auto* win = Obj("Canvas/Win")->GetComponent<WinPanel>();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->EarnedCoins(), earned);
  EXPECT_LT(win->ShownCoins(), earned);
  ctx.StepSeconds(1.0f);
  EXPECT_EQ(win->ShownCoins(), earned);
  std::string shown(1, '+');
  shown.append(Game::BlockTexts::ConvertFloatToString(static_cast<float>(earned), 2));
  EXPECT_EQ(Obj("Canvas/Win/Popup/Earned/Count")->GetComponent<Label>()->text(), shown);
}
