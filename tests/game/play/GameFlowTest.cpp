// The game's skeleton end to end on the real scene, headless: start-up, the
// menu on stage 0, a run, exit, loss, wins and the reloads between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/BonusType.h"
#include "core/CameraSettings.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "core/PlayerState.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/play/CameraController.h"
#include "game/play/GameController.h"
#include "game/play/Level.h"
#include "game/play/Obstacle.h"
#include "game/play/Player.h"
#include "ui/FadeScreen.h"
#include "ui/MainCanvasManager.h"
#include "ui/Panel.h"
#include "ui/PausePanel.h"

using namespace BaseCore;

namespace {

class GameFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.runtime().LoadScene("Main");
    ctx.StepSeconds(0.5f);  // start-up, the 0.1 s initiation, the first level
    game = Controllers::Game.Get();
    ASSERT_NE(game, nullptr);
    Record(BaseCore::Events::OnGameExit, "exit");
    Record(BaseCore::Events::OnGameLose, "lose");
    Record(BaseCore::Events::OnGameFinished, "finished");
    Record(BaseCore::Events::OnRestartLevel, "restart");
    Record(BaseCore::Events::OnNextLevel, "next");
    Record(BaseCore::Events::OnBeginOfLevelCreation, "creating");
    Record(BaseCore::Events::OnGameStarted, "started");
    BaseCore::Events::OnGameWin.Subscribe(this, [this](bool last) { events.push_back(last ? "win-last" : "win"); });
  }
  void Record(Engine::Event<>& e, const char* name) {
    e.Subscribe(this, [this, name] { events.push_back(name); });
  }

  PausePanel* Pause() { return ctx.scene().Find("Canvas/Play/PauseControl")->GetComponent<PausePanel>(); }
  std::string ActivePanel() {
    const UI::Panel* panel = Controllers::MainCanvas->activePanel();
    return panel ? panel->gameObject()->name() : "";
  }
  // A spike bar the test touches the vehicle with, as its trigger would.
  Game::Obstacle* Hazard() {
    if (!_hazard) {
      ctx.Load(R"({"objects": [{"name": "TestSpikes", "components": [{"type": "BoxCollider", "isTrigger": true},
               {"type": "Obstacle"}]}]})");
      _hazard = ctx.scene().Find("TestSpikes")->GetComponent<Game::Obstacle>();
    }
    return _hazard.Get();
  }
  void TouchHazard() {
    Game::Player* player = Controllers::Player.Get();
    Hazard()->Touch(player->gameObject()->GetComponent<Engine::BoxCollider>());
  }
  bool Paused() { return game->IsGamePause() || Engine::Time::timeScale() == 0; }

  Engine::Vec3 CameraLocal() { return Controllers::Camera->_camera->transform()->localPosition(); }
  const CameraSettings& Cam() { return *App::CameraSettings(); }

  TestKit::GameTestContext ctx;
  Game::GameController* game = nullptr;
  std::vector<std::string> events;
  Engine::Ref<Game::Obstacle> _hazard;
};

TEST_F(GameFlowTest, MenuThenRunThenExitBackToTheMenu) {
  // Stage 0: the level is built and the run waits for play.
  EXPECT_FALSE(game->IsGameStarted());
  ASSERT_NE(Controllers::Level.Get(), nullptr);
  EXPECT_EQ(App::PlayerState()->PlayerStage(), 0);
  EXPECT_EQ(CameraLocal(), Cam().DefaultOrientation.Position);

  game->StartGame();
  EXPECT_TRUE(game->IsGameStarted());
  Game::Player* player = Controllers::Player.Get();
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->IsActive());  // the camera swings first on stage 0
  ctx.StepSeconds(0.9f);
  EXPECT_TRUE(player->IsActive());
  ctx.StepSeconds(1.0f);
  EXPECT_GT(player->BodyTransform()->position().z, 3.0f);
  EXPECT_GT(Controllers::Level->TimePlay(), 1.5f);

  // Exit from the pause panel: exit, finished, stage 0, restart, reload.
  events.clear();
  game->GameExit();
  game->RestartLevel();
  EXPECT_EQ(events, (std::vector<std::string>{"exit", "finished", "restart"}));
  EXPECT_EQ(App::PlayerState()->PlayerStage(), 0);
  EXPECT_FALSE(game->IsGameStarted());
  ctx.StepSeconds(1.5f);
  EXPECT_EQ(events.back(), "creating");
  EXPECT_FALSE(game->IsGameStarted());  // back on the menu of stage 0
  EXPECT_FALSE(player->IsActive());
  EXPECT_EQ(player->BodyTransform()->position(), Engine::Vec3(0.0f));
}

TEST_F(GameFlowTest, LostRunOnStageTwoReturnsToStageZero) {
  App::PlayerState()->_playerStage = 2;
  game->StartGame();
  ctx.StepSeconds(0.2f);
  game->GameLose();
  EXPECT_EQ(App::PlayerState()->PlayerStage(), 0);
  EXPECT_TRUE(game->GameFinished());
  game->RestartLevel();
  ctx.StepSeconds(1.5f);
  EXPECT_FALSE(game->IsGameStarted());
  EXPECT_EQ(CameraLocal(), Cam().DefaultOrientation.Position);
}

TEST_F(GameFlowTest, WonStagesAdvanceAndTheLastRaisesThePlayerLevel) {
  PlayerState* state = App::PlayerState();
  const int level = state->PlayerLevel();
  game->StartGame();
  ctx.StepSeconds(0.2f);
  // Stage 0 of three is not the last: its win says so and raises no level.
  EXPECT_FALSE(game->LastStage());
  events.clear();
  game->GameWin();  // the canvas manager goes on to the next stage at once
  EXPECT_EQ(events, (std::vector<std::string>{"win", "finished"}));
  EXPECT_EQ(state->PlayerStage(), 1);
  EXPECT_EQ(state->PlayerLevel(), level);
  EXPECT_TRUE(game->IsReloading());
  // The reload keeps the stage-won moment (1.2 s of game time) before its fade.
  FadeScreen* fade = Controllers::FadeScreen.Get();
  ctx.StepSeconds(1.1f);
  EXPECT_EQ(fade->CoverAlpha(), 0.0f);
  ctx.StepSeconds(0.2f);
  EXPECT_GT(fade->CoverAlpha(), 0.0f);
  ctx.StepSeconds(1.5f);
  // The next stage started by itself, with the camera at the game-play placement.
  EXPECT_TRUE(game->IsGameStarted());
  EXPECT_EQ(CameraLocal(), Cam().GamePlayOrientation.Position);
  EXPECT_TRUE(Controllers::Player->IsActive());

  // Stage 2 is the last of three: the win raises the player level.
  game->GameWin();
  // The vehicle rolls on through the stage-won moment; a thorn left on the
  // track then is no crash: a won stage stays won.
  ASSERT_TRUE(Controllers::Player->IsActive());
  Controllers::Player->TakeDamage(1);
  EXPECT_FALSE(game->IsLost());
  EXPECT_TRUE(Controllers::Player->IsActive());
  ctx.StepSeconds(2.0f);  // the moment, then the reload
  EXPECT_EQ(state->PlayerStage(), 2);
  EXPECT_TRUE(game->LastStage());
  events.clear();
  game->GameWin();
  game->NextLevel();  // the win panel's next button
  EXPECT_EQ(events, (std::vector<std::string>{"win-last", "finished", "next"}));
  EXPECT_EQ(state->PlayerStage(), 0);
  EXPECT_EQ(state->PlayerLevel(), level + 1);
  ctx.StepSeconds(1.5f);
  EXPECT_FALSE(game->IsGameStarted());  // the first stage waits for play again
}

TEST_F(GameFlowTest, PauseResumeAndQuitEachSaveTheStoredKeys) {
  struct Row {
    const char* what;
    int playerLevel;
  };
  const Row rows[] = {{"pause", 3}, {"resume", 4}, {"quit", 5}};
  for (const Row& r : rows) {
    Engine::Prefs::DeleteAll();
    App::PlayerState()->_playerLevel = r.playerLevel;
    const std::string what = r.what;
    if (what == "quit") ctx.runtime().SendApplicationQuit();
    else ctx.runtime().SendApplicationPause(what == "pause");
    for (const char* key : {"Music", "Sounds", "Vibra", "RateUsWasMade", "Tutorial", "PlayerLevel"})
      EXPECT_TRUE(Engine::Prefs::HasKey(key)) << r.what << ": " << key;
    EXPECT_EQ(Engine::Prefs::GetInt("PlayerLevel"), r.playerLevel) << r.what;
  }
}

TEST_F(GameFlowTest, ReloadTearsDownAndRebuildsBehindTheCoverInOrder) {
  game->StartGame();
  ctx.StepSeconds(1.5f);
  Controllers::Player->TakeDamage(1);  // loose cubes lie on the track
  ctx.StepSeconds(0.5f);
  Engine::Transform* cubes = game->CubesParent();
  ASSERT_TRUE(cubes && !cubes->children().empty());
  FadeScreen* fade = Controllers::FadeScreen.Get();
  ASSERT_TRUE(fade);
  const Engine::Ref<Game::Level> old(Controllers::Level.Get());
  Engine::Prefs::DeleteAll();
  App::PlayerState()->_playerLevel = 6;

  // One row per frame, as the frame left things.
  struct Frame {
    float alpha;
    bool cover, cubes, saved, oldLevel, newLevel;
  };
  std::vector<Frame> frames;
  Engine::GameObject* cover = fade->_fadeImage->gameObject();
  game->RestartLevel();
  for (int i = 0; i < 300; ++i) {
    ctx.Step();
    const Game::Level* now = Controllers::Level.Get();
    frames.push_back({fade->CoverAlpha(), cover->activeSelf(), !cubes->children().empty(),
                      Engine::Prefs::HasKey("PlayerLevel"), old.Get() != nullptr, now && now != old.Get()});
    if (frames.back().newLevel && !frames.back().cover) break;
  }
  std::ostringstream table;
  for (size_t i = 0; i < frames.size(); ++i)
    table << i << ": alpha " << frames[i].alpha << " cover " << frames[i].cover << " cubes " << frames[i].cubes
          << " saved " << frames[i].saved << " old " << frames[i].oldLevel << " new " << frames[i].newLevel << "\n";
  SCOPED_TRACE(table.str());
  const float frameTime = Engine::Time::unscaledDeltaTime();

  // The cover fades in over the fade period while nothing is touched ...
  size_t cleared = 0;
  while (cleared < frames.size() && frames[cleared].cubes) ++cleared;
  ASSERT_GT(cleared, 0u);
  ASSERT_LT(cleared + 2, frames.size());
  for (size_t i = 0; i < cleared; ++i) {
    EXPECT_TRUE(frames[i].cover && frames[i].oldLevel && !frames[i].saved && !frames[i].newLevel) << "frame " << i;
    if (i > 0) {
      EXPECT_GT(frames[i].alpha, frames[i - 1].alpha) << "frame " << i;
    }
  }
  EXPECT_NEAR(static_cast<float>(cleared) * frameTime, game->_fadeperiod, 2.5f * frameTime);
  // ... the cubes go back and the state is saved only once a fully opaque
  // frame has been drawn;
  EXPECT_GE(frames[cleared - 1].alpha, 1.0f);
  EXPECT_TRUE(frames[cleared].saved);
  EXPECT_EQ(Engine::Prefs::GetInt("PlayerLevel"), 6);
  // the old level lives on through the two frame ends that follow, still
  // behind the opaque cover; the second destroys it and builds the new one;
  for (size_t i = cleared; i <= cleared + 1; ++i) {
    EXPECT_TRUE(frames[i].oldLevel && !frames[i].newLevel && frames[i].alpha >= 1.0f) << "frame " << i;
  }
  EXPECT_FALSE(frames[cleared + 2].oldLevel);
  EXPECT_TRUE(frames[cleared + 2].newLevel);
  // and only then does the cover fade out, over the fade period, and go.
  const size_t gone = frames.size() - 1;
  EXPECT_FALSE(frames[gone].cover);
  for (size_t i = cleared + 2; i < gone; ++i) {
    EXPECT_LT(frames[i].alpha, frames[i - 1].alpha) << "frame " << i;
  }
  EXPECT_NEAR(static_cast<float>(gone - cleared - 2) * frameTime, game->_fadeperiod, 2.5f * frameTime);
  EXPECT_FALSE(game->IsReloading());
}

TEST_F(GameFlowTest, LevelProgressAndPlayTime) {
  Game::Level* level = Controllers::Level.Get();
  Game::Player* player = Controllers::Player.Get();
  ASSERT_TRUE(level && player);
  EXPECT_GT(level->TotalDistance(), 0.0f);
  Engine::Transform* body = player->BodyTransform();
  struct Row {
    float z, x, progress;
  };
  const Row rows[] = {
      {0, 0, 0},                                 // at the start
      {level->TotalDistance() * 0.5f, 3, 0.5f},  // sideways does not count
      {level->TotalDistance() * 2, 0, 1},        // beyond the finish: clamped
  };
  for (const Row& r : rows) {
    body->SetPosition({r.x, 0, r.z});
    EXPECT_NEAR(level->Progress(), r.progress, 1e-5f) << r.z;
  }
  // The play clock runs only while a run is on and not paused.
  game->StartGame();
  ctx.StepSeconds(0.5f);
  const float t = level->TimePlay();
  EXPECT_NEAR(t, 0.5f, 0.05f);
  game->SetGamePause(true);
  ctx.StepSeconds(0.5f);
  EXPECT_EQ(level->TimePlay(), t);
  game->SetGamePause(false);
  game->GameLose();
  ctx.StepSeconds(0.5f);
  EXPECT_EQ(level->TimePlay(), t);
}

TEST_F(GameFlowTest, ARunEndsOnceAndTheVehicleTakesNoHitAfterwards) {
  // The vehicle drives on after each of these ends (through the stage-won
  // moment, through the fade of a reload); a hazard it meets then, or a late
  // call, ends nothing more and costs no shield.
  struct Row {
    const char* what;
    const char* panelAfter;  // once the next level is built
  };
  const Row rows[] = {
      {"exit", "Menu"},    // the pause pop-up's exit: GameExit, then RestartLevel
      {"win", "Play"},     // a won intermediate stage: the next one starts by itself
      {"reload", "Play"},  // a testers' reload of the stage in the middle of a run
  };
  Game::Player* player = Controllers::Player.Get();
  // Empty tracks: no row to crash into before the end under test.
  auto noRows = [](BaseCore::ILevelProgress*) {
    Game::Level* level = Controllers::Level.Get();
    if (level && level->_blockSpawner) level->_blockSpawner->SetEnabled(false);
  };
  noRows(Controllers::Level.Get());
  Events::OnLevelCreatedCompletely.Subscribe(this, noRows);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string what = r.what;
    if (!game->IsGameStarted()) game->StartGame();
    ctx.StepSeconds(1.2f);
    ASSERT_TRUE(player->IsActive());
    Events::UpdateBonus(BonusType::Shield, player->ShieldLevel(), 1);
    const int shield = player->ShieldLevel();
    events.clear();
    if (what == "exit") {
      game->GameExit();
      game->RestartLevel();
    } else if (what == "win") {
      game->GameWin();
    } else {
      game->PrevLevel();
    }
    const std::vector<std::string> ended = events;
    ctx.StepSeconds(0.2f);
    TouchHazard();  // shielded: the shield would go
    EXPECT_EQ(player->ShieldLevel(), shield);
    Events::UpdateBonus(BonusType::Shield, player->ShieldLevel(), -1 - shield);
    ASSERT_FALSE(player->HasShield());
    TouchHazard();  // unshielded: the run would be lost
    player->TakeDamage(1);
    game->GameLose();
    game->GameExit();
    game->GameWin();
    EXPECT_EQ(events, ended);
    EXPECT_TRUE(player->IsActive());
    EXPECT_TRUE(player->_turretTransform->gameObject()->activeSelf());  // not burst
    ctx.StepSeconds(3.0f);
    EXPECT_EQ(ActivePanel(), r.panelAfter);
  }
}

TEST_F(GameFlowTest, ThePauseButtonNeedsARunInProgress) {
  // After a crash: no pause (whose exit would restart the level under the
  // lose panel); the lose panel comes and its restart leads to the menu.
  game->StartGame();
  ctx.StepSeconds(1.2f);
  Controllers::Player->TakeDamage(1);
  Pause()->PauseGame();
  EXPECT_FALSE(Paused());
  Pause()->ExitGame();
  ctx.StepSeconds(1.1f);
  EXPECT_EQ(ActivePanel(), "Lose");
  EXPECT_EQ(std::count(events.begin(), events.end(), "restart"), 0);
  game->RestartLevel();
  ctx.StepSeconds(1.5f);
  EXPECT_EQ(ActivePanel(), "Menu");

  // After the last stage's win: no pause under the win panel, and the next
  // level's first run waits for play with the clock running.
  App::PlayerState()->_playerStage = 2;
  game->RestartLevel();
  ctx.StepSeconds(1.5f);
  ASSERT_TRUE((game->IsGameStarted() && !game->GameFinished()));
  game->GameWin();
  Pause()->PauseGame();
  EXPECT_FALSE(Paused());
  ctx.StepSeconds(0.6f);
  EXPECT_EQ(ActivePanel(), "Win");
  game->NextLevel();
  ctx.StepSeconds(1.5f);
  EXPECT_EQ(ActivePanel(), "Menu");
  EXPECT_FALSE(Paused());
  EXPECT_FALSE(ctx.scene().Find("Canvas/Play/PauseControl/PausePopup")->activeSelf());
}

TEST_F(GameFlowTest, AReloadLetsGoOfEveryPause) {
  // The pause pop-up open over the power-up choice, and a testers' reload:
  // the next run must not start with the clock stopped or the pop-up up.
  game->StartGame();
  ctx.StepSeconds(1.2f);
  game->HoldPause(Game::GameController::PauseHolder::PowerUpChoice);
  Pause()->PauseGame();
  ctx.StepSeconds(0.4f);
  ASSERT_TRUE(Paused());
  game->PrevLevel();
  ctx.StepSeconds(1.5f);
  EXPECT_FALSE(Paused());
  EXPECT_FALSE(ctx.scene().Find("Canvas/Play/PauseControl/PausePopup")->activeSelf());
  EXPECT_FALSE(ctx.scene().Find("Canvas/Play/PauseControl/PauseBack")->activeSelf());
  game->StartGame();
  ctx.StepSeconds(1.5f);
  EXPECT_GT(Controllers::Player->BodyTransform()->position().z, 1.0f);
  // ... and the pop-up opens again on the new run.
  Pause()->PauseGame();
  EXPECT_TRUE(Paused());
}

TEST_F(GameFlowTest, AReloadThatIsDroppedChangesNothing) {
  // Two calls in a row (a double tap, the canvas manager and a tester): the
  // second is dropped with all it would have done.
  game->StartGame();
  ctx.StepSeconds(0.5f);
  events.clear();
  game->NextLevel();
  game->NextLevel();
  EXPECT_EQ(App::PlayerState()->PlayerStage(), 1);
  game->RestartLevel();
  game->BaseLevel();
  EXPECT_FALSE(game->_useCustomLevel);
  EXPECT_EQ(std::count(events.begin(), events.end(), "restart"), 0);
  ctx.StepSeconds(1.5f);
  EXPECT_EQ(App::PlayerState()->PlayerStage(), 1);
  EXPECT_TRUE(game->IsGameStarted());  // stage 1 started by itself
}

TEST_F(GameFlowTest, TheStageWonMomentBelongsToTheReload) {
  // From the win of an intermediate stage on, the progression has advanced
  // and the reload is under way: nothing in the moment can pause, end the
  // run again, restart the level or step the progression once more.
  struct Row {
    const char* what;
  };
  const Row rows[] = {{"pause"}, {"exit"}, {"restart"}, {"next"}, {"pause first, then exit"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string what = r.what;
    App::PlayerState()->_playerStage = 0;
    game->RestartLevel();
    ctx.StepSeconds(1.5f);
    game->StartGame();
    ctx.StepSeconds(1.2f);
    // The boss's finishing frame can come while the pop-up opens.
    if (what == "pause first, then exit") Pause()->PauseGame();
    events.clear();
    game->GameWin();
    ASSERT_EQ(App::PlayerState()->PlayerStage(), 1);
    if (what == "pause") Pause()->PauseGame();
    if (what == "exit") game->GameExit();
    if (what == "restart") game->RestartLevel();
    if (what == "next") game->NextLevel();
    if (what == "pause first, then exit") {
      ctx.StepSeconds(0.4f);
      Pause()->ExitGame();
      ctx.StepSeconds(0.4f);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"win", "finished"}));
    EXPECT_FALSE(Paused());
    EXPECT_EQ(App::PlayerState()->PlayerStage(), 1);
    ctx.StepSeconds(3.0f);
    EXPECT_EQ(App::PlayerState()->PlayerStage(), 1);
    EXPECT_TRUE((game->IsGameStarted() && !game->GameFinished()));  // the next stage runs
    EXPECT_EQ(ActivePanel(), "Play");
  }
}

TEST(LevelTemplate, EveryStageNeedsABossSetWithABoss) {
  // Three stages a level: two sets leave stage 2 without a boss (and its run
  // without an end); an empty set leaves its stage so too.
  struct Case {
    const char* what;
    const char* sets;
    const char* field;
  };
  const Case cases[] = {
      {"two sets", R"([{"BossesTemplates": ["bosses/BossScout"]}, {"BossesTemplates": ["bosses/BossCrab"]}])",
       "Level._bossSets"},
      {"an empty set",
       R"([{"BossesTemplates": ["bosses/BossScout"]}, {"BossesTemplates": []}, {"BossesTemplates": ["bosses/BossCrab"]}])",
       "Level._bossSets[1].BossesTemplates"},
  };
  TestKit::GameTestContext ctx;
  for (const Case& c : cases) {
    const nlohmann::json j = nlohmann::json::parse(std::string(R"({"name": "Short", "components": [{"type": "Level",
      "_bossSets": )") + c.sets + "}]}");
    auto t = Engine::CompileTemplate("levels/Short", "templates/levels/Short.json", j);
    try {
      Engine::ValidateTemplate(*t);
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const Engine::DataError& e) {
      EXPECT_EQ(e.file(), "templates/levels/Short.json") << c.what;
      EXPECT_EQ(e.objectPath(), "Short") << c.what;
      EXPECT_EQ(e.field(), c.field) << c.what;
    }
  }
  // The shipped levels have a boss for every stage.
  for (const char* name : {"levels/Level01", "levels/LevelCustom"}) EXPECT_NO_THROW(Engine::Assets::GetTemplate(name));
}

}  // namespace
