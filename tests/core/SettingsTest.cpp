// Settings, the version check, the user's switches, the player state and the
// vibration rate limit.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Const.h"
#include "core/GameTestContext.h"
#include "core/Initializing.h"
#include "core/PlayerState.h"
#include "core/Settings.h"
#include "core/VibrationsController.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/FileSystem.h"
#include "engine/Haptics.h"
#include "engine/Prefs.h"
#include "game/blocks/Difficulty.h"
#include "services/VibrationProvider.h"

using namespace BaseCore;
using Engine::Prefs;

namespace {

// The real start-up scene piece: Initializing plus the services it expects.
const char* kStartupScene = R"({"objects": [
  {"name": "Runtime", "children": [
    {"name": "Difficulty", "components": [{"type": "Difficulty", "_settings": "DifficultySettings"}]},
    {"name": "Vibration", "components": [{"type": "VibrationProvider"}]}]},
  {"name": "Initializing", "components": [{"type": "Initializing"}]}]})";

TEST(SettingsTest, VersionCheckAndFirstStart) {
  TestKit::GameTestContext ctx;
  ctx.Load(kStartupScene);
  Settings* settings = App::Settings();
  PlayerState* state = App::PlayerState();
  ASSERT_TRUE(settings && state);
  // A fresh store is a first start: the version is stored, progress is 0,
  // the switches are on, the steering hint is still to be shown.
  EXPECT_TRUE(settings->IsFirstStart());
  EXPECT_EQ(Prefs::GetString("version"), settings->System.Version);
  EXPECT_EQ(Prefs::GetInt("PlayerLevel", -1), 0);
  EXPECT_TRUE(settings->System.IsMusic && settings->System.IsSounds && settings->System.IsVibra);
  EXPECT_FALSE(settings->Game.IsTutorialCompleted);
  EXPECT_EQ(ctx.scene().Find("Initializing")->GetComponent<Initializing>()->VersionText(),
            "Version " + settings->System.Version);

  // The same version loads: switches and level come from the store; only
  // exactly 1 reads as true.
  Prefs::SetInt("Music", 0);
  Prefs::SetInt("Sounds", 2);
  Prefs::SetInt("PlayerLevel", 5);
  Prefs::DeleteKey("Vibra");
  Settings fresh;
  fresh.System.Version = settings->System.Version;
  fresh.Init();
  EXPECT_FALSE(fresh.IsFirstStart());
  EXPECT_FALSE(fresh.System.IsMusic);
  EXPECT_FALSE(fresh.System.IsSounds);
  EXPECT_TRUE(fresh.System.IsVibra);  // absent: read default 1
  PlayerState loaded;
  loaded.Load();
  EXPECT_EQ(loaded.PlayerLevel(), 5);

  // A new version (or a forced reset) is a first start that keeps the
  // stored switches. The other version's file is kept beside it, player
  // level and all; a forced reset of the same version keeps no copy.
  ASSERT_TRUE(Prefs::Save());
  const std::string kept = Prefs::FilePath() + ".bad";
  Settings newer;
  newer.System.Version = "9.9.9";
  newer.Init();
  EXPECT_TRUE(newer.IsFirstStart());
  EXPECT_EQ(Prefs::GetString("version"), "9.9.9");
  EXPECT_FALSE(newer.System.IsMusic);
  ASSERT_TRUE(Engine::FileSystem::FileExists(kept));
  EXPECT_NE(TestKit::ReadFile(kept).find("\"PlayerLevel\": 5"), std::string::npos);
  EXPECT_NE(TestKit::ReadFile(kept).find("\"version\": \"" + settings->System.Version + "\""), std::string::npos);
  ASSERT_TRUE(Prefs::Save());
  Settings forced;
  forced.System.Version = "9.9.9";
  forced.NeedToResetOnStart = true;
  forced.Init();
  EXPECT_TRUE(forced.IsFirstStart());
  EXPECT_EQ(Engine::FileSystem::KeptCopies(Prefs::FilePath()).size(), 1u);

  // Without the key the player level reads 1; _resetAtStart stores 0.
  Prefs::DeleteKey("PlayerLevel");
  PlayerState absent;
  absent.Load();
  EXPECT_EQ(absent.PlayerLevel(), 1);
  PlayerState resetting;
  resetting._resetAtStart = true;
  resetting._playerLevel = 7;
  resetting.Load();
  EXPECT_EQ(resetting.PlayerLevel(), 0);
  EXPECT_EQ(Prefs::GetInt("PlayerLevel", -1), 0);

  settings->ClearPrefs();
  EXPECT_FALSE(Prefs::HasKey("version"));
  EXPECT_FALSE(Prefs::HasKey("PlayerLevel"));
}

TEST(SettingsTest, SwitchSoundsFollowsTheSoundsSwitch) {
  TestKit::GameTestContext ctx;
  struct Row {
    bool sounds, music, expected;
  };
  const Row rows[] = {
      {true, false, false},  // both become the opposite of IsSounds
      {false, true, true},
      {true, true, false},
      {false, false, true},
  };
  struct Sink {
    std::vector<bool> seen;
    void On(bool v) { seen.push_back(v); }
  } sink;
  Events::OnToggleSoundChanged.Subscribe(&sink, &Sink::On);
  for (const Row& r : rows) {
    SystemSettings s;
    s.IsSounds = r.sounds;
    s.IsMusic = r.music;
    s.SwitchSounds();
    EXPECT_EQ(s.IsSounds, r.expected);
    EXPECT_EQ(s.IsMusic, r.expected);
    EXPECT_EQ(sink.seen.back(), r.expected);
  }
  EXPECT_FALSE(Prefs::HasKey("Sounds"));  // nothing stored until Settings::Save
}

TEST(SettingsTest, SwitchVibraPopsOnlyWhenTurnedOn) {
  TestKit::GameTestContext ctx;
  ctx.Load(kStartupScene);
  ctx.StepSeconds(0.5f);  // past the provider's spacing
  SystemSettings& system = App::Settings()->System;
  ASSERT_TRUE(system.IsVibra);
  Engine::Haptics::ResetCounters();
  system.SwitchVibra();  // off: nothing plays
  EXPECT_FALSE(system.IsVibra);
  EXPECT_EQ(Engine::Haptics::RequestCount(), 0);
  system.SwitchVibra();  // on: one pop
  EXPECT_TRUE(system.IsVibra);
  EXPECT_EQ(Engine::Haptics::RequestCount(), 1);
}

TEST(SettingsTest, PlayerSettingsByLevel) {
  GameSettings game;
  game._defaultPlayerSettings.speed = 9;
  game._playerSettingsByLevels = {{4, 9.81f}, {5, 9.81f}};
  EXPECT_EQ(game.GetPlayerSettingsByLevel(1).speed, 5);
  EXPECT_EQ(game.GetPlayerSettingsByLevel(2).speed, 9);  // equal to the length: default
}

TEST(SettingsTest, AVehicleSpeedThatIsNotPositiveStopsLoading) {
  // The shipped settings pass; a level's speed of 0 (the vehicle would never
  // reach the finish) or a negative default does not, naming the entry.
  struct Case {
    const char* what;
    void (*spoil)(Settings&);
    const char* field;
  };
  const Case cases[] = {
      {"a level's speed 0", [](Settings& s) { s.Game._playerSettingsByLevels[1].speed = 0; },
       "Game._playerSettingsByLevels[1].speed"},
      {"default speed below 0", [](Settings& s) { s.Game._defaultPlayerSettings.speed = -2; },
       "Game._defaultPlayerSettings.speed"},
      {"a level's speed NaN", [](Settings& s) { s.Game._playerSettingsByLevels[0].speed = std::nanf(""); },
       "Game._playerSettingsByLevels[0].speed"},
  };
  TestKit::GameTestContext ctx;
  Settings* shipped = Engine::Assets::GetConfig<Settings>("Settings");
  ASSERT_TRUE(shipped);
  ASSERT_GE(shipped->Game._playerSettingsByLevels.size(), 2u);
  for (const Case& c : cases) {
    Settings s;
    s.Game = shipped->Game;
    EXPECT_NO_THROW(s.OnLoaded());
    c.spoil(s);
    try {
      s.OnLoaded();
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Engine::DataError& e) {
      EXPECT_EQ(e.field(), c.field) << c.what;
    }
  }
}

TEST(SettingsTest, NextLevelStageArithmetic) {
  TestKit::GameTestContext ctx;
  ctx.Load(kStartupScene);
  auto* difficulty = Controllers::Difficulty.Get();
  ASSERT_NE(difficulty, nullptr);
  Game::DifficultySettingsSO stages;
  difficulty->_settings = &stages;
  struct Sink {
    int n = 0;
    void On() { ++n; }
  } sink;
  Events::OnNextLevel.Subscribe(&sink, &Sink::On);

  stages._levelStages = 3;
  PlayerState state;
  state._playerLevel = 2;
  for (int levelsCount : {1, 5}) {  // the template count does not matter
    state.NextLevel(levelsCount);
  }
  EXPECT_EQ(state.PlayerStage(), 2);
  EXPECT_EQ(sink.n, 0);  // stages 0 and 1 won: no event
  state.NextLevel(3);
  EXPECT_EQ(state.PlayerStage(), 0);
  EXPECT_EQ(state.PlayerLevel(), 3);
  EXPECT_EQ(sink.n, 1);
  EXPECT_EQ(Prefs::GetInt("PlayerLevel", -1), 3);

  stages._levelStages = 1;  // every won stage is a level
  state.NextLevel(1);
  state.NextLevel(1);
  EXPECT_EQ(state.PlayerLevel(), 5);
  EXPECT_EQ(sink.n, 3);
  difficulty->_settings = nullptr;
}

TEST(SettingsTest, VibrationsControllerRateLimitsPerKind) {
  TestKit::GameTestContext ctx;
  ctx.Load(kStartupScene);
  using Engine::HapticKind;
  Engine::Haptics::ResetCounters();
  // During the first 0.05 s of game time no kind is ready.
  EXPECT_FALSE(VibrationsController::IsReady(HapticKind::Success));
  ctx.StepSeconds(0.1f);
  VibrationsController::Vibrate(HapticKind::Success);
  VibrationsController::Vibrate(HapticKind::Success);  // within 0.05 s: dropped
  VibrationsController::Vibrate(HapticKind::Warning);  // another kind plays
  EXPECT_EQ(Engine::Haptics::RequestCount(), 2);
  ctx.StepSeconds(0.06f);
  VibrationsController::Vibrate(HapticKind::Success);
  EXPECT_EQ(Engine::Haptics::RequestCount(), 3);
  App::SystemSettings()->IsVibra = false;
  ctx.StepSeconds(0.1f);
  VibrationsController::Vibrate(HapticKind::Success);
  EXPECT_EQ(Engine::Haptics::RequestCount(), 3);
}

TEST(SettingsTest, VibrationProviderSpacing) {
  TestKit::GameTestContext ctx;
  ctx.Load(kStartupScene);
  auto* provider = Controllers::VibrationProvider.Get();
  ASSERT_NE(provider, nullptr);
  ctx.StepSeconds(0.5f);
  Engine::Haptics::ResetCounters();
  // Two blocks breaking in one frame give one vibration; a third 0.15 s later another.
  VibrationProvider::Vibrate(VibrationProvider::VibrationType::Pop);
  VibrationProvider::Vibrate(VibrationProvider::VibrationType::Pop);
  EXPECT_EQ(Engine::Haptics::RequestCount(), 1);
  ctx.StepSeconds(0.15f);
  VibrationProvider::Vibrate(VibrationProvider::VibrationType::Peek);
  EXPECT_EQ(Engine::Haptics::RequestCount(), 2);
  // Switched off: nothing changes, not even the spacing.
  App::SystemSettings()->IsVibra = false;
  ctx.StepSeconds(0.5f);
  const float before = provider->canVibrateTime;
  VibrationProvider::Vibrate(VibrationProvider::VibrationType::Pop);
  EXPECT_EQ(provider->canVibrateTime, before);
  EXPECT_EQ(Engine::Haptics::RequestCount(), 2);
}

}  // namespace
