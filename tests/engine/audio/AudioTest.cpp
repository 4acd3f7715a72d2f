// The audio output: clips read headless, one-shots on sources, the listener's
// volume and pause, and what really reaches a sound device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TestContext.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestKit.h"

using Engine::Audio;
using Engine::AudioClip;
using Engine::AudioListener;
using Engine::AudioSource;
using TestKit::MakeWav;
using TestKit::Peak16;
using TestKit::ScopedEnv;
using TestKit::WavLayout;

TEST(AudioClipTest, ReadsTheLengthFromTheHeaderAndRejectsBadFiles) {
  struct Case {
    const char* what;
    WavLayout wav;
    float seconds;        // expected length when valid
    const char* problem;  // expected fragment of the error, or null
  };
  std::vector<Case> cases = {
      {"mono 16-bit", {}, 0.1f, nullptr},
      {"stereo 22 kHz", {.channels = 2, .rate = 22050, .frames = 11025}, 0.5f, nullptr},
      {"8-bit with an odd chunk before the format", {.bits = 8, .frames = 441, .listChunkFirst = true}, 0.01f, nullptr},
      {"float samples", {.format = 3, .bits = 32}, 0, "not PCM"},
      {"data before format", {.dataFirst = true}, 0, "before the format"},
      {"no data", {.omitData = true}, 0, "no data chunk"},
      {"bad channel count", {.channels = 0}, 0, "channel count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = MakeWav(c.wav);
    if (!c.problem) {
      auto clip = AudioClip::FromWav("tone", bytes);
      EXPECT_NEAR(clip->length(), c.seconds, 1e-6);
      EXPECT_EQ(clip->channels(), c.wav.channels);
      EXPECT_EQ(clip->frequency(), c.wav.rate);
      continue;
    }
    try {
      AudioClip::FromWav("tone", bytes, "sounds/tone.wav");
      ADD_FAILURE() << "accepted";
    } catch (const Engine::DataError& e) {
      EXPECT_NE(std::string(e.what()).find("sounds/tone.wav"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
  }
  // Cut short anywhere inside the header: an error, never a read past the end.
  std::vector<uint8_t> whole = MakeWav({});
  for (size_t n = 0; n < 44; ++n) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
    Engine::WavInfo info;
    EXPECT_NE(Engine::ParseWavHeader(cut.data(), cut.size(), info), "") << n << " bytes";
  }
  // A truncated data chunk counts what is there.
  std::vector<uint8_t> half(whole.begin(), whole.begin() + 44 + 4410);
  Engine::WavInfo info;
  EXPECT_EQ(Engine::ParseWavHeader(half.data(), half.size(), info), "");
  EXPECT_NEAR(info.Seconds(), 0.05, 1e-9);
}

TEST(AudioClipTest, GeneratedClipsLoadHeadlessByName) {
  TestKit::TestContext ctx;
  EXPECT_FALSE(Audio::IsDeviceOpen());
  // Lengths the sound tool promises (shots 60-120 ms, hits 50-90 ms, ...).
  struct Expect {
    const char* name;
    float lo, hi;
  };
  for (Expect e : {Expect{"Ball", 0.06f, 0.12f}, Expect{"Laser", 0.06f, 0.12f}, Expect{"BallHit", 0.05f, 0.09f},
                   Expect{"BlockCrash", 0.25f, 0.35f}, Expect{"TankDie", 0.6f, 0.8f}}) {
    AudioClip* clip = Engine::Assets::Get<AudioClip>(e.name);
    ASSERT_NE(clip, nullptr) << e.name;
    EXPECT_GE(clip->length(), e.lo) << e.name;
    EXPECT_LE(clip->length(), e.hi) << e.name;
    EXPECT_EQ(clip->Chunk(), nullptr) << "no mixer copy without a device";
  }
  try {
    Engine::Assets::Get<AudioClip>("NoSuchClip");
    ADD_FAILURE() << "a missing clip loaded";
  } catch (const Engine::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("sounds/NoSuchClip.wav"), std::string::npos) << e.what();
  }
}

TEST(AudioSourceTest, OneShotsVolumeMutePauseAndPosition) {
  TestKit::TestContext ctx;
  ctx.Load(R"({"objects": [
    {"name": "Ears", "position": [0, 0, 0], "components": [{"type": "AudioListener"}]},
    {"name": "Flat", "components": [{"type": "AudioSource", "volume": 0.5}]},
    {"name": "Left", "position": [-4, 0, 0],
     "components": [{"type": "AudioSource", "spatialBlend": 1, "minDistance": 1, "maxDistance": 10}]},
    {"name": "Far", "position": [0, 0, 30],
     "components": [{"type": "AudioSource", "spatialBlend": 1, "maxDistance": 10}]}
  ]})");
  AudioClip* clip = Engine::Assets::Get<AudioClip>("BallHit");
  auto* flat = ctx.scene().Find("Flat")->GetComponent<AudioSource>();
  auto* left = ctx.scene().Find("Left")->GetComponent<AudioSource>();
  auto* far = ctx.scene().Find("Far")->GetComponent<AudioSource>();

  EXPECT_TRUE(flat->PlayOneShot(clip, 0.5f));
  EXPECT_EQ(Audio::PlayCount(), 1);
  EXPECT_EQ(Audio::LastPlay().clip, clip);
  EXPECT_FLOAT_EQ(Audio::LastPlay().volume, 0.25f);
  EXPECT_EQ(Audio::LastPlay().pan, 0.0f);
  EXPECT_FALSE(flat->PlayOneShot(nullptr));

  // Positional: a quarter as loud at four times the near distance, on the left.
  EXPECT_TRUE(left->PlayOneShot(clip));
  EXPECT_NEAR(Audio::LastPlay().volume, 0.25f, 1e-5);
  EXPECT_LT(Audio::LastPlay().pan, -0.99f);
  EXPECT_TRUE(Audio::LastPlay().positional);
  // Turning the listener round puts the sound on the right.
  ctx.scene().Find("Ears")->transform()->SetRotation(Engine::Euler(0, 180, 0));
  left->PlayOneShot(clip);
  EXPECT_GT(Audio::LastPlay().pan, 0.99f);
  // Beyond the far distance nothing is heard, so nothing starts.
  int64_t before = Audio::PlayCount();
  EXPECT_FALSE(far->PlayOneShot(clip));
  EXPECT_EQ(Audio::PlayCount(), before);

  flat->mute = true;
  EXPECT_FALSE(flat->PlayOneShot(clip));
  flat->mute = false;

  // The listener's pause holds back every source; the master volume is clamped.
  AudioListener::SetPause(true);
  EXPECT_FALSE(flat->PlayOneShot(clip));
  EXPECT_EQ(Audio::PlayCount(), before);
  AudioListener::SetPause(false);
  EXPECT_TRUE(flat->PlayOneShot(clip));
  AudioListener::SetVolume(3);
  EXPECT_EQ(AudioListener::volume(), 1.0f);
  AudioListener::SetVolume(0.3f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
}

TEST(AudioDeviceTest, WithoutASoundCardFallsBackToTheDummyDriverWithOneWarning) {
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  Engine::LogCapture log;
  ASSERT_TRUE(Audio::OpenDevice());
  EXPECT_STREQ(Audio::DriverName(), "dummy");
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "dummy"));
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
  // The environment the fallback borrowed is given back.
  EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "no-such-driver");
  Audio::CloseDevice();
  EXPECT_FALSE(Audio::IsDeviceOpen());
}

// What the mixer writes on SDL's disk driver: a played clip is heard, a
// paused output is silent.
TEST(AudioDeviceTest, DiskDriverHearsAPlayedClipAndSilenceWhenPaused) {
  std::string dir = TestKit::MakeTempDir();
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "playing");
    std::string raw = dir + (paused ? "/paused.raw" : "/playing.raw");
    {
      ScopedEnv driver("SDL_AUDIODRIVER", "disk");
      ScopedEnv file("SDL_DISKAUDIOFILE", raw);
      TestKit::TestContext ctx;
      ctx.Load(R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource"}]}]})");
      ASSERT_TRUE(Audio::OpenDevice());
      ASSERT_STREQ(Audio::DriverName(), "disk");
      // The mixer ignores a pause in its first millisecond: it has run once
      // its first output is written.
      ASSERT_TRUE(TestKit::WaitForDiskOutput(raw, 0.02));
      AudioListener::SetPause(paused);
      auto* source = ctx.scene().Find("Speaker")->GetComponent<AudioSource>();
      EXPECT_EQ(source->PlayOneShot(Engine::Assets::Get<AudioClip>("BlockCrash")), !paused);
      ASSERT_TRUE(TestKit::WaitForDiskOutput(raw, 0.4));
      Audio::CloseDevice();
    }
    std::string written = TestKit::ReadFile(raw);
    ASSERT_GT(written.size(), 44100u) << "the disk driver wrote less than a quarter second";
    if (paused) EXPECT_EQ(Peak16(written), 0);
    else EXPECT_GT(Peak16(written), 4000);  // the clip peaks at half of full scale
  }
  TestKit::RemoveTree(dir);
}
