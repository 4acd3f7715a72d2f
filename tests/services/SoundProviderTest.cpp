// The sound provider: per-clip cool-down on game time, the sound switch
// (nothing plays, nothing cools down, the output pauses), registration, and
// what reaches a real mixer.
#include <gtest/gtest.h>

#include <string>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/GameTestContext.h"
#include "core/Settings.h"
#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioTestKit.h"
#include "services/SoundProvider.h"

using BaseCore::Controllers;
using Engine::Audio;
using Engine::AudioListener;

namespace {

// A provider as the scene sets it up, with BallHit replaced by a 0.4 s clip.
const char* kSoundScene = R"({"objects": [
  {"name": "Sound", "components": [
     {"type": "AudioSource", "spatialBlend": 1},
     {"type": "SoundProvider", "globalVolume2d": 0.8, "globalVolume3d": 0.5,
      "_audioSource2D": "Sound/Flat", "_audioSource3D": "Sound",
      "_audioClips": ["Ball", "Hit400ms", "BlockCrash", "Laser", "TankDie"]}],
   "children": [{"name": "Flat", "components": [{"type": "AudioSource"}]}]}
]})";

struct SoundFixture {
  explicit SoundFixture(bool soundsOn = true, const char* scene = kSoundScene) {
    settings.System.IsSounds = soundsOn;
    BaseCore::App::Init(nullptr, nullptr, &settings, nullptr);
    Engine::Assets::AddResource("sounds", Engine::AudioClip::FromWav("Hit400ms", TestKit::MakeWav({.frames = 17640})));
    ctx.Load(scene);
    provider = Controllers::SoundProvider.Get();
  }
  BaseCore::Settings settings;  // outlives the scene that reads it
  TestKit::GameTestContext ctx;
  SoundProvider* provider = nullptr;
};

}  // namespace

TEST(SoundProviderTest, EachClipCoolsDownForHalfItsLengthOfGameTime) {
  SoundFixture f;
  ASSERT_NE(f.provider, nullptr);
  f.ctx.StepSeconds(0.5f);
  auto* hit = Engine::Assets::Get<Engine::AudioClip>("Hit400ms");

  f.provider->PlaySound2D(SoundClip::BallHit, 0.25f);
  EXPECT_EQ(Audio::PlayCount(), 1);
  EXPECT_EQ(Audio::LastPlay().clip, hit);
  EXPECT_FLOAT_EQ(Audio::LastPlay().volume, 0.8f * 0.25f);
  EXPECT_FALSE(Audio::LastPlay().positional);

  f.ctx.StepSeconds(0.1f);
  f.provider->PlaySound2D(SoundClip::BallHit, 0.25f);  // 0.1 s later: still cooling down
  EXPECT_EQ(Audio::PlayCount(), 1);
  f.provider->PlaySound2D(SoundClip::BlockCrash, 1);  // the cool-down is per clip
  EXPECT_EQ(Audio::PlayCount(), 2);
  // The cool-down is shared with positional plays, which report it.
  EXPECT_FALSE(f.provider->PlaySound3D(SoundClip::BallHit, {0, 0, 5}, 1));
  EXPECT_EQ(Audio::PlayCount(), 2);
  EXPECT_EQ(f.provider->transform()->position(), Engine::Vec3(0, 0, 5));

  f.ctx.StepSeconds(0.15f);  // 0.25 s after the first: free again
  EXPECT_TRUE(f.provider->PlaySound3D(SoundClip::BallHit, {1, 2, 3}, 1));
  EXPECT_EQ(Audio::PlayCount(), 3);
  EXPECT_TRUE(Audio::LastPlay().positional);
  EXPECT_FLOAT_EQ(Audio::LastPlay().volume, 0.5f);
  f.provider->PlaySound2D(SoundClip::BallHit, 1);  // and now cooling down again
  EXPECT_EQ(Audio::PlayCount(), 3);

  // None is the empty choice.
  Engine::LogCapture log;
  f.provider->PlaySound2D(SoundClip::None, 1);
  EXPECT_FALSE(f.provider->PlaySound3D(SoundClip::None, {0, 0, 0}, 1));
  EXPECT_EQ(Audio::PlayCount(), 3);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(SoundProviderTest, SoundsOffPlaysNothingStartsNoCoolDownAndPausesTheOutput) {
  SoundFixture f(false);
  EXPECT_FALSE(AudioListener::pause()) << "applied before the first frame, not while loading";
  f.ctx.Step(1);
  EXPECT_TRUE(AudioListener::pause());
  f.ctx.StepSeconds(0.5f);

  f.provider->PlaySound2D(SoundClip::BallHit, 1);
  // A positional request still tells whether the clip was free.
  EXPECT_TRUE(f.provider->PlaySound3D(SoundClip::TankDie, {0, 0, 0}, 1));
  EXPECT_EQ(Audio::PlayCount(), 0);
  for (float t : f.provider->_canPlayTime) EXPECT_EQ(t, 0.0f);

  // Switched on again: the very first request plays.
  f.settings.System.IsSounds = true;
  f.provider->SetSound();
  EXPECT_FALSE(AudioListener::pause());
  f.provider->PlaySound2D(SoundClip::BallHit, 1);
  EXPECT_EQ(Audio::PlayCount(), 1);
  f.settings.System.IsSounds = false;
  f.provider->SetSound();
  EXPECT_TRUE(AudioListener::pause());

  f.provider->SetVolume3D(0.4f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.4f);
}

TEST(SoundProviderTest, TheFirstLiveProviderStaysRegistered) {
  SoundFixture f(true, R"({"objects": [
    {"name": "A", "components": [{"type": "SoundProvider"}]},
    {"name": "B", "components": [{"type": "SoundProvider"}]}]})");
  auto* a = f.ctx.scene().Find("A")->GetComponent<SoundProvider>();
  EXPECT_EQ(Controllers::SoundProvider.Get(), a);
  f.ctx.scene().DestroyImmediate(f.ctx.scene().Find("A"));
  f.ctx.Load(R"({"objects": [{"name": "C", "components": [{"type": "SoundProvider"}]}]})");
  EXPECT_EQ(Controllers::SoundProvider.Get(), f.ctx.scene().Find("C")->GetComponent<SoundProvider>());
}

TEST(SoundProviderTest, AShortClipListIsSilentAndSaysSoOnce) {
  SoundFixture f(true, R"({"objects": [
    {"name": "Sound", "components": [{"type": "AudioSource"},
      {"type": "SoundProvider", "_audioSource2D": "Sound", "_audioClips": ["Ball"]}]}]})");
  f.ctx.StepSeconds(0.5f);
  Engine::LogCapture log;
  f.provider->PlaySound2D(SoundClip::TankDie, 1);
  f.provider->PlaySound2D(SoundClip::TankDie, 1);
  EXPECT_FALSE(f.provider->PlaySound3D(SoundClip::TankDie, {0, 0, 0}, 1));
  f.provider->PlaySound2D(static_cast<SoundClip>(-3), 1);  // outside the enumeration: nothing
  f.provider->PlaySound2D(static_cast<SoundClip>(1 << 30), 1);
  EXPECT_EQ(Audio::PlayCount(), 0);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "TankDie"));
}

// A short run on SDL's disk driver: with sounds on a crash is heard, with the
// switch off the output stays silent.
TEST(SoundProviderTest, DiskDriverWritesTheCrashOnlyWhileSoundsAreOn) {
  std::string dir = TestKit::MakeTempDir();
  for (bool soundsOn : {true, false}) {
    SCOPED_TRACE(soundsOn ? "sounds on" : "sounds off");
    std::string raw = dir + (soundsOn ? "/on.raw" : "/off.raw");
    {
      TestKit::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
      TestKit::ScopedEnv file("SDL_DISKAUDIOFILE", raw);
      SoundFixture f(soundsOn);
      ASSERT_TRUE(Audio::OpenDevice());
      ASSERT_TRUE(TestKit::WaitForDiskOutput(raw, 0.02));  // past the mixer's first millisecond
      f.ctx.Step(1);
      f.provider->PlaySound2D(SoundClip::BlockCrash, 1);
      ASSERT_TRUE(TestKit::WaitForDiskOutput(raw, 0.4));
      Audio::CloseDevice();
    }
    std::string written = TestKit::ReadFile(raw);
    ASSERT_GT(written.size(), 44100u);
    if (soundsOn) EXPECT_GT(TestKit::Peak16(written), 4000);
    else EXPECT_EQ(TestKit::Peak16(written), 0);
  }
  TestKit::RemoveTree(dir);
}
