// The game's skeleton end to end on the real scene, headless: start-up, the
// menu on stage 0, a run, exit, loss, wins and the reloads between them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/App.h"
#include "core/CameraSettings.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "core/PlayerState.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "game/play/CameraController.h"
#include "game/play/GameController.h"
#include "game/play/Level.h"
#include "game/play/Player.h"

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

  Engine::Vec3 CameraLocal() { return Controllers::Camera->_camera->transform()->localPosition(); }
  const CameraSettings& Cam() { return *App::CameraSettings(); }

  TestKit::GameTestContext ctx;
  Game::GameController* game = nullptr;
  std::vector<std::string> events;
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
  game->GameWin();  // the canvas manager goes on to the next stage at once
  EXPECT_FALSE(game->LastStage() && state->PlayerStage() != 0);
  EXPECT_EQ(state->PlayerStage(), 1);
  ctx.StepSeconds(1.5f);
  // The next stage started by itself, with the camera at the game-play placement.
  EXPECT_TRUE(game->IsGameStarted());
  EXPECT_EQ(CameraLocal(), Cam().GamePlayOrientation.Position);
  EXPECT_TRUE(Controllers::Player->IsActive());

  // Stage 2 is the last of three: the win raises the player level.
  game->GameWin();
  ctx.StepSeconds(1.5f);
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

TEST_F(GameFlowTest, SaveStateOnQuitWritesTheStoredKeys) {
  Engine::Prefs::DeleteAll();
  App::PlayerState()->_playerLevel = 3;
  ctx.runtime().SendApplicationQuit();
  for (const char* key : {"Music", "Sounds", "Vibra", "RateUsWasMade", "Tutorial", "PlayerLevel"})
    EXPECT_TRUE(Engine::Prefs::HasKey(key)) << key;
  EXPECT_EQ(Engine::Prefs::GetInt("PlayerLevel"), 3);
}

TEST_F(GameFlowTest, LevelProgressAndPlayTime) {
  Game::Level* level = Controllers::Level.Get();
  Game::Player* player = Controllers::Player.Get();
  ASSERT_TRUE(level && player);
  EXPECT_GT(level->TotalDistance(), 0.0f);
  Engine::Transform* body = player->BodyTransform();
  struct Row { float z, x, progress; };
  const Row rows[] = {
      {0, 0, 0},                              // at the start
      {level->TotalDistance() * 0.5f, 3, 0.5f},  // sideways does not count
      {level->TotalDistance() * 2, 0, 1},       // beyond the finish: clamped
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

}  // namespace
