// The music player: which loop plays through a run's events, the music
// switch followed at once, and on a real mixer the music going silent with
// the sound switch (the whole output pauses) and coming back.
#include <gtest/gtest.h>

#include <string>

#include "core/App.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "core/Settings.h"
#include "engine/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioTestKit.h"
#include "engine/audio/MusicTrack.h"
#include "services/MusicPlayer.h"

using BaseCore::Events;
using Engine::Audio;
using Engine::MusicTrack;

namespace {

// The provider (for the sound switch's pause) and the player, as in the scene,
// with three short tones for the loops.
const char* kMusicScene = R"({"objects": [
  {"name": "Sound", "components": [
     {"type": "AudioSource"},
     {"type": "SoundProvider", "_audioSource2D": "Sound", "_audioClips": ["Ball"]}],
   "children": [{"name": "Music", "components": [
     {"type": "MusicPlayer", "_menuTrack": "TestMenu", "_runTrack": "TestRun", "_bossTrack": "TestBoss",
      "_volume": 0.7}]}]}
]})";

struct MusicFixture {
  explicit MusicFixture(bool musicOn = true, bool soundsOn = true) {
    settings.System.IsMusic = musicOn;
    settings.System.IsSounds = soundsOn;
    BaseCore::App::Init(nullptr, nullptr, &settings, nullptr);
    int freq = 441;
    for (const char* name : {"TestMenu", "TestRun", "TestBoss"}) {
      Engine::Assets::AddResource("music", MusicTrack::FromWav(name, TestKit::MakeSineWav(4400, freq, 0.5)));
      freq *= 2;
    }
    ctx.Load(kMusicScene);
    ctx.Step(1);
  }
  MusicTrack* Track(const char* name) { return Engine::Assets::Get<MusicTrack>(name); }
  BaseCore::Settings settings;
  TestKit::GameTestContext ctx;
};

}  // namespace

TEST(MusicPlayerTest, EachMomentOfPlayHasItsLoop) {
  MusicFixture f;
  EXPECT_EQ(Audio::CurrentMusic(), f.Track("TestMenu")) << "the game opens on the menu";
  EXPECT_FLOAT_EQ(Audio::MusicVolume(), 0.7f);
  struct Step {
    const char* what;
    void (*raise)();
    const char* track;  // null: silence
  };
  const Step steps[] = {
      {"a run starts", [] { Events::GameStarted(); }, "TestRun"},
      {"the boss fight", [] { Events::BossStart(); }, "TestBoss"},
      {"the run is lost", [] { Events::GameLose(); }, nullptr},
      {"the level is built again (menu)", [] { Events::LevelCreatedCompletely(nullptr); }, "TestMenu"},
      {"another run", [] { Events::GameStarted(); }, "TestRun"},
      {"a stage won", [] { Events::GameWin(false); }, nullptr},
      {"the next stage's run", [] { Events::GameStarted(); }, "TestRun"},
      {"an exit from the pause", [] { Events::GameExit(); }, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.raise();
    EXPECT_EQ(Audio::CurrentMusic(), s.track ? f.Track(s.track) : nullptr);
  }
}

TEST(MusicPlayerTest, FollowsTheMusicSwitchAtOnce) {
  {
    MusicFixture f(false, true);  // stored "Music" 0, "Sounds" 1
    EXPECT_TRUE(Audio::IsMusicMuted());
    EXPECT_FALSE(Audio::IsPaused()) << "effects still play";
    EXPECT_EQ(Audio::CurrentMusic(), f.Track("TestMenu")) << "muted, but in its place";
  }
  MusicFixture f;
  EXPECT_FALSE(Audio::IsMusicMuted());
  // One switch drives both: off mutes the music and pauses the output.
  f.settings.System.SwitchSounds();
  EXPECT_TRUE(Audio::IsMusicMuted());
  EXPECT_TRUE(Audio::IsPaused());
  f.settings.System.SwitchSounds();
  EXPECT_FALSE(Audio::IsMusicMuted());
  EXPECT_FALSE(Audio::IsPaused());
  EXPECT_EQ(Audio::CurrentMusic(), f.Track("TestMenu")) << "switching never changes the loop";
}

// On SDL's disk driver, the menu loop as the game plays it: heard, silent as
// soon as the sound switch goes off, heard again when it comes back on.
TEST(MusicPlayerTest, DiskDriverMusicStopsAndResumesWithTheSwitch) {
  std::string dir = TestKit::MakeTempDir();
  std::string raw = dir + "/switch.raw";
  {
    TestKit::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    TestKit::ScopedEnv file("SDL_DISKAUDIOFILE", raw);
    MusicFixture f;
    ASSERT_TRUE(Audio::OpenDevice());  // the music asked for before opening starts now
    // Each wait lets the mixer write that much output.
    auto wait = [&](int ms) { ASSERT_TRUE(TestKit::WaitForDiskOutput(raw, ms / 1000.0)); };
    wait(300);
    f.settings.System.SwitchSounds();
    wait(300);
    f.settings.System.SwitchSounds();
    wait(300);
    Audio::CloseDevice();
  }
  const std::vector<int16_t> s = TestKit::Samples16(TestKit::ReadFile(raw));
  TestKit::RemoveTree(dir);
  std::string runs;
  const size_t window = 2 * 2205;  // 50 ms
  for (size_t at = 0; at + window <= s.size(); at += window) {
    int peak = 0;
    for (size_t i = at; i < at + window; ++i) peak = std::max(peak, std::abs(int(s[i])));
    const char kind = peak == 0 ? 's' : peak > 4000 ? 'L' : '~';
    if (kind != '~' && (runs.empty() || runs.back() != kind)) runs += kind;
  }
  EXPECT_NE(runs.find("LsL"), std::string::npos) << runs;
}
