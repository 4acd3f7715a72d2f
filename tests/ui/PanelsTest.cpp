// The canvas manager's panel switching and the pause panel, on a small scene
// with the real game controller (no level templates: reloads only run their
// sequence) and probe panels that count their hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/play/GameController.h"
#include "ui/MainCanvasManager.h"
#include "ui/Panel.h"
#include "ui/PausePanel.h"

using namespace Engine;
using BaseCore::Controllers;
using BaseCore::Events;

namespace panelstest {
// A panel that counts what happens to it.
class PanelProbe : public UI::Panel {
 public:
  int showed = 0, hided = 0, enabled = 0, disabled = 0;
  void OnEnable() override { ++enabled; }
  void OnDisable() override { ++disabled; }
  static void Reflect(ClassBuilder<PanelProbe>& b) { b.Base<UI::Panel>(); }

 protected:
  void OnShowed() override { ++showed; }
  void OnHided() override { ++hided; }
};
CD_REGISTER_COMPONENT(PanelProbe);
}  // namespace panelstest

using panelstest::PanelProbe;

namespace {

const char* kScene = R"({"objects": [
  {"name": "Game", "components": [{"type": "GameController"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"},
    {"type": "MainCanvasManager", "_menuPanel": "Canvas/Menu", "_playPanel": "Canvas/Play",
     "_losePanel": "Canvas/Lose", "_winPanel": "Canvas/Win"}],
   "children": [
    {"name": "Menu", "components": [{"type": "RectTransform"}, {"type": "PanelProbe"}]},
    {"name": "Play", "components": [{"type": "RectTransform"}, {"type": "PanelProbe"}], "active": false,
     "children": [
      {"name": "Pause", "components": [{"type": "RectTransform"},
        {"type": "PausePanel", "_pauseBackGO": "Canvas/Play/Pause/Back", "_pausePopupGO": "Canvas/Play/Pause/Popup"}],
       "children": [
        {"name": "Back", "components": [{"type": "RectTransform"}, {"type": "Image"}], "active": false},
        {"name": "Popup", "components": [{"type": "RectTransform"}], "active": false}]}]},
    {"name": "Lose", "components": [{"type": "RectTransform"}, {"type": "PanelProbe"}], "active": false},
    {"name": "Win", "components": [{"type": "RectTransform"}, {"type": "PanelProbe"}], "active": false}]}]})";

class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);  // the game controller reports its missing level templates
    ctx.Load(kScene);
    game = ctx.scene().Find("Game")->GetComponent<Game::GameController>();
    Controllers::Game = game;
    manager = Controllers::MainCanvas.Get();
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override {
    Time::SetTimeScale(1);
    Log::SetQuiet(false);
  }
  PanelProbe* Probe(const char* name) {
    return ctx.scene().Find(std::string("Canvas/") + name)->GetComponent<PanelProbe>();
  }
  UI::Panel* Active() { return manager->activePanel(); }
  PausePanel* Pause() { return ctx.scene().Find("Canvas/Play/Pause")->GetComponent<PausePanel>(); }
  GameObject* Obj(const char* path) { return ctx.scene().Find(path); }
  float PopupX() { return Obj("Canvas/Play/Pause/Popup")->transform()->localPosition().x; }
  void Record(Event<>& e, const char* name) {
    e.Subscribe(this, [this, name] { events.push_back(name); });
  }

  TestKit::GameTestContext ctx;
  Game::GameController* game = nullptr;
  UI::MainCanvasManager* manager = nullptr;
  std::vector<std::string> events;
};

TEST_F(PanelsTest, PanelsKnowTheirManagerAndNothingIsShownBeforeTheFirstEvent) {
  EXPECT_EQ(Active(), nullptr);
  for (const char* name : {"Menu", "Play", "Lose", "Win"}) {
    EXPECT_EQ(Probe(name)->mainCanvasManager(), manager) << name;
    EXPECT_EQ(Probe(name)->showed, 0) << name;
  }
  Events::BeginOfLevelCreation();
  EXPECT_EQ(Active(), Probe("Menu"));
  Events::GameStarted();
  EXPECT_EQ(Active(), Probe("Play"));
  EXPECT_FALSE(Obj("Canvas/Menu")->activeSelf());
  EXPECT_TRUE(Obj("Canvas/Play")->activeSelf());
}

TEST_F(PanelsTest, SwitchingToTheActivePanelRunsItsHooksAgain) {
  PanelProbe* menu = Probe("Menu");
  manager->SwitchPanel(menu);
  manager->SwitchPanel(menu);
  EXPECT_EQ(menu->showed, 2);
  EXPECT_EQ(menu->hided, 1);
  EXPECT_EQ(menu->disabled, 1);
  EXPECT_EQ(menu->enabled, 2);  // once when the scene was built, once on the re-show
  EXPECT_TRUE(menu->gameObject()->activeSelf());
  EXPECT_EQ(Active(), menu);
}

TEST_F(PanelsTest, TheLoseWaitIsGameTimeAndTheWinWaitIsRealTime) {
  Events::GameStarted();
  Events::GameLose();
  Time::SetTimeScale(0);  // a paused game holds the lose panel back
  ctx.StepSeconds(2.0f);
  EXPECT_EQ(Active(), Probe("Play"));
  Time::SetTimeScale(1);
  ctx.StepSeconds(0.9f);
  EXPECT_EQ(Active(), Probe("Play"));
  ctx.StepSeconds(0.15f);
  EXPECT_EQ(Active(), Probe("Lose"));

  Events::GameStarted();
  Time::SetTimeScale(0);  // ... but not the win panel
  Events::GameWin(true);
  ctx.StepSeconds(0.45f);
  EXPECT_EQ(Active(), Probe("Play"));
  ctx.StepSeconds(0.1f);
  EXPECT_EQ(Active(), Probe("Win"));
  EXPECT_FALSE(game->IsReloading());
}

TEST_F(PanelsTest, ANewLevelCancelsAPanelStillWaiting) {
  // A crash, then a testers' reload that builds the next level inside the
  // lose panel's second; and the same for the win panel's half second.
  for (bool lose : {true, false}) {
    Events::GameStarted();
    if (lose) Events::GameLose();
    else Events::GameWin(true);
    ctx.StepSeconds(0.3f);
    Events::BeginOfLevelCreation();
    ctx.StepSeconds(1.5f);
    EXPECT_EQ(Active(), Probe("Menu")) << (lose ? "lose" : "win");
  }
}

TEST_F(PanelsTest, AWonIntermediateStageGoesOnAtOnceWithoutAPanelSwitch) {
  Events::GameStarted();
  const int winShows = Probe("Win")->showed;
  Events::GameWin(false);
  EXPECT_TRUE(game->IsReloading());  // NextLevel ran inside the event
  EXPECT_EQ(Active(), Probe("Play"));
  EXPECT_EQ(Probe("Win")->showed, winShows);
}

TEST_F(PanelsTest, PauseSlidesInAndResumesOnlyWhenTheSlideOutEnds) {
  game->StartGame();
  PausePanel* pause = Pause();
  // One screen width in the pop-up's units: the canvas is matched on width,
  // so that is its 1080 reference units on any screen.
  const float width = 1080.0f;

  pause->PauseGame();
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(game->IsGamePause());
  EXPECT_TRUE(Obj("Canvas/Play/Pause/Back")->activeSelf());
  EXPECT_TRUE(Obj("Canvas/Play/Pause/Popup")->activeSelf());
  EXPECT_FLOAT_EQ(PopupX(), -width);

  ctx.StepSeconds(0.1f);  // the slide runs on real time
  const float during = PopupX();
  EXPECT_GT(during, -width);
  pause->PauseGame();  // already paused: ignored, the slide is not restarted
  pause->Continue();   // the pop-up is still sliding in: ignored
  EXPECT_FLOAT_EQ(PopupX(), during);
  ctx.StepSeconds(0.3f);
  EXPECT_TRUE(game->IsGamePause());
  EXPECT_NEAR(PopupX(), 0.0f, 1e-3f);

  pause->Continue();
  ctx.StepSeconds(0.15f);  // still paused while the pop-up leaves
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(game->IsGamePause());
  ctx.StepSeconds(0.2f);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(game->IsGamePause());
  EXPECT_FALSE(Obj("Canvas/Play/Pause/Back")->activeSelf());
  EXPECT_NEAR(PopupX(), width, 1e-3f);  // parked off screen, still active
  EXPECT_FALSE(game->IsReloading());
}

TEST_F(PanelsTest, ExitFromPauseResumesThenExitsThenRestarts) {
  game->StartGame();
  float scaleAtExit = -1;
  bool pausedAtExit = true;
  Events::OnGameExit.Subscribe(this, [&] {
    scaleAtExit = Time::timeScale();
    pausedAtExit = game->IsGamePause();
  });
  Record(Events::OnGameExit, "exit");
  Record(Events::OnGameFinished, "finished");
  Record(Events::OnRestartLevel, "restart");
  Record(Events::OnBeginOfLevelCreation, "rebuild");

  Pause()->PauseGame();
  ctx.StepSeconds(0.4f);
  Pause()->ExitGame();
  EXPECT_TRUE(events.empty());  // nothing before the slide-out ends
  ctx.StepSeconds(0.4f);
  EXPECT_EQ(events, (std::vector<std::string>{"exit", "finished", "restart", "rebuild"}));
  EXPECT_EQ(scaleAtExit, 1.0f);
  EXPECT_FALSE(pausedAtExit);
  EXPECT_EQ(Active(), Probe("Menu"));  // the rebuilt level brings the menu back
}

TEST_F(PanelsTest, SendingTheAppToTheBackgroundPausesAndComingBackDoesNotResume) {
  game->StartGame();
  ctx.runtime().SendApplicationPause(true);
  EXPECT_TRUE(game->IsGamePause());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  ctx.StepSeconds(0.5f);
  ctx.runtime().SendApplicationPause(false);
  ctx.StepSeconds(0.5f);
  EXPECT_TRUE(game->IsGamePause());
  EXPECT_EQ(Time::timeScale(), 0.0f);
}

}  // namespace
