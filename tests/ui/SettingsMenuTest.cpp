// The settings pop-up, the level caption and the developer screens on a small
// start-up scene: Initializing with the real "Settings" and "PlayerState"
// assets, the game controller (no level templates), a sound provider, and
// the interface pieces wired as the game's canvas wires them.
#include <gtest/gtest.h>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameSettings.h"
#include "core/GameTestContext.h"
#include "core/PlayerState.h"
#include "core/Settings.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/audio/AudioListener.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game/play/GameController.h"
#include "ui/UIDeveloperButton.h"
#include "ui/UINameLevel.h"
#include "ui/UISettingsMenu.h"
#include "ui/UITest.h"

using namespace Engine;
using BaseCore::App;
using BaseCore::Controllers;
using BaseCore::Events;
using Game::UI::UISettingsMenu;

namespace {

const char* kScene = R"({"objects": [
  {"name": "Runtime", "children": [
    {"name": "Difficulty", "components": [{"type": "Difficulty", "_settings": "DifficultySettings"}]},
    {"name": "Sound", "components": [{"type": "SoundProvider"}]}]},
  {"name": "GameController", "components": [{"type": "GameController"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Settings", "active": false,
     "components": [{"type": "RectTransform"}, {"type": "UISettingsMenu", "_background": "Canvas/Settings/Dim",
       "_panel": "Canvas/Settings/Card", "_checkSound": "Canvas/Settings/Card/Sound",
       "_checkVibra": "Canvas/Settings/Card/Vibra"}],
     "children": [
      {"name": "Dim", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}]},
      {"name": "Card", "components": [{"type": "RectTransform"}], "children": [
        {"name": "Sound", "components": [{"type": "RectTransform"}]},
        {"name": "Vibra", "components": [{"type": "RectTransform"}]}]}]},
    {"name": "Caption", "components": [{"type": "RectTransform"}, {"type": "Label"},
      {"type": "UINameLevel", "text": "Canvas/Caption", "_prefix": "LEVEL "}]},
    {"name": "Test", "components": [{"type": "RectTransform"}, {"type": "Label"},
      {"type": "UITest", "text": "Canvas/Test"}]},
    {"name": "DevButton", "components": [{"type": "RectTransform"},
      {"type": "UIDeveloperButton", "_panel": "Canvas/DevPanel"}]},
    {"name": "DevPanel", "active": false, "components": [{"type": "RectTransform"}]}]},
  {"name": "Initializing", "components": [{"type": "Initializing", "_uiSettingsMenu": "Canvas/Settings"}]}]})";

class SettingsMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);        // the game controller reports its missing level templates
    Prefs::SetInt("Music", 0);  // stored switches: sound off, vibration on
    Prefs::SetInt("Sounds", 0);
    Prefs::SetInt("Vibra", 1);
    ctx.Load(kScene);
    ctx.Step();
    menu = Obj("Canvas/Settings")->GetComponent<UISettingsMenu>();
    game = Controllers::Game.Get();
    ASSERT_TRUE(menu && game && App::SystemSettings());
  }
  void TearDown() override {
    App::SystemSettings()->IsSounds = App::SystemSettings()->IsMusic = true;
    AudioListener::SetPause(false);
    Log::SetQuiet(false);
  }
  GameObject* Obj(const char* path) { return ctx.scene().Find(path); }
  std::string Label(const char* path) { return Obj(path)->GetComponent<Engine::Label>()->text(); }

  TestKit::GameTestContext ctx;
  UISettingsMenu* menu = nullptr;
  Game::GameController* game = nullptr;
};

TEST_F(SettingsMenuTest, TicksShowTheStoredSwitchesAndFollowTheEventWhoeverRaisesIt) {
  // Start-up raised both toggle events with the loaded switches, so the
  // closed menu already shows them, and the output is paused.
  EXPECT_FALSE(Obj("Canvas/Settings/Card/Sound")->activeSelf());
  EXPECT_TRUE(Obj("Canvas/Settings/Card/Vibra")->activeSelf());
  EXPECT_TRUE(AudioListener::pause());

  // The sound button switches through the settings: tick and output follow
  // at once, without anyone calling the provider.
  menu->SoundToggleButton();
  EXPECT_TRUE(App::SystemSettings()->IsSounds && App::SystemSettings()->IsMusic);
  EXPECT_TRUE(Obj("Canvas/Settings/Card/Sound")->activeSelf());
  EXPECT_FALSE(AudioListener::pause());
  // Anyone else switching sound off is heard the same way.
  App::SystemSettings()->SwitchSounds();
  EXPECT_FALSE(Obj("Canvas/Settings/Card/Sound")->activeSelf());
  EXPECT_TRUE(AudioListener::pause());

  menu->VibraToggleButton();
  EXPECT_FALSE(App::SystemSettings()->IsVibra);
  EXPECT_FALSE(Obj("Canvas/Settings/Card/Vibra")->activeSelf());

  // The switches are stored at the next save point and read back.
  game->SaveState();
  EXPECT_EQ(Prefs::GetInt("Sounds", -1), 0);
  EXPECT_EQ(Prefs::GetInt("Vibra", -1), 0);
}

TEST_F(SettingsMenuTest, ADoubleTapOpensOnceAndRequestsDuringAMoveAreIgnored) {
  menu->Open();
  Transform* card = Obj("Canvas/Settings/Card")->transform();
  auto* dim = Obj("Canvas/Settings/Dim")->GetComponent<CanvasGroup>();
  EXPECT_TRUE(Obj("Canvas/Settings")->activeSelf());
  EXPECT_TRUE(game->IsGamePause());
  ctx.Step(3);
  const float scaleAfterThreeFrames = card->localScale().x;
  menu->Open();    // the second tap of a double tap: still opening
  menu->Closed();  // and a close while opening
  ctx.Step();
  EXPECT_GT(card->localScale().x, scaleAfterThreeFrames) << "the second tap restarted the opening";
  EXPECT_TRUE(game->IsGamePause());

  ctx.StepSeconds(0.4f);
  EXPECT_FALSE(menu->IsTweening());
  EXPECT_NEAR(card->localScale().x, 1.0f, 1e-4f);
  EXPECT_NEAR(dim->alpha, 0.75f, 1e-4f);

  // Closing resumes play at once, shrinks the card, then fades, then hides.
  menu->Closed();
  EXPECT_FALSE(game->IsGamePause());
  ctx.StepSeconds(0.35f);
  EXPECT_NEAR(card->localScale().x, 0.0f, 1e-4f);
  EXPECT_TRUE(Obj("Canvas/Settings")->activeSelf());
  menu->Open();  // during the fade: ignored
  EXPECT_FALSE(game->IsGamePause());
  ctx.StepSeconds(0.35f);
  EXPECT_FALSE(Obj("Canvas/Settings")->activeSelf());
  EXPECT_NEAR(dim->alpha, 0.0f, 1e-4f);
}

TEST_F(SettingsMenuTest, CaptionShowsLevelAndStageAndTheNextLevelAfterTheLastStage) {
  BaseCore::PlayerState* state = App::PlayerState();
  EXPECT_EQ(Label("Canvas/Caption"), "LEVEL 1-1");
  state->_playerLevel = 2;
  state->_playerStage = 1;
  Events::LevelCreatedCompletely(nullptr);
  EXPECT_EQ(Label("Canvas/Caption"), "LEVEL 3-2");

  // Winning the last of the three stages moves on to the next level's first.
  state->_playerStage = 2;
  state->NextLevel(1);
  Events::LevelCreatedCompletely(nullptr);
  EXPECT_EQ(Label("Canvas/Caption"), "LEVEL 4-1");

  // The packaged caption word, for layouts that do not set their own.
  Game::UI::UINameLevel plain;
  EXPECT_EQ(plain.Caption(0, 0), "\u5173\u5361 1-1");
}

TEST_F(SettingsMenuTest, TestValueStaysWithinZeroToEighty) {
  auto* test = Obj("Canvas/Test")->GetComponent<Game::UI::UITest>();
  BaseCore::GameSettings* settings = App::GameSettings();
  const int packaged = settings->Test;
  struct Case {
    int start;
    bool raise;
    int expected;
  } cases[] = {
      {80, true, 80},                 // at the top a raise is ignored
      {79, true, 80}, {0, false, 0},  // at the bottom a lower is ignored
      {1, false, 0},  {40, true, 41},
  };
  for (const Case& c : cases) {
    settings->Test = c.start;
    if (c.raise) test->PressButtonRight();
    else test->PressButtonLeft();
    EXPECT_EQ(settings->Test, c.expected) << c.start << (c.raise ? " raised" : " lowered");
    EXPECT_EQ(Label("Canvas/Test"), std::to_string(c.expected));
  }
  settings->Test = packaged;
}

TEST_F(SettingsMenuTest, DeveloperPanelPausesPlayWhileOpen) {
  auto* button = Obj("Canvas/DevButton")->GetComponent<Game::UI::UIDeveloperButton>();
  button->ClickButton();
  EXPECT_TRUE(Obj("Canvas/DevPanel")->activeSelf());
  EXPECT_TRUE(game->IsGamePause());
  button->ClickButton();
  EXPECT_FALSE(Obj("Canvas/DevPanel")->activeSelf());
  EXPECT_FALSE(game->IsGamePause());
}

}  // namespace
