// Music: IMA ADPCM files read and decoded, the generated loops, and what the
// mixer writes to a sound device: a loop without a seam, the music switch and
// the pause going silent and back without a click.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "TestContext.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioTestKit.h"
#include "engine/audio/MusicTrack.h"

using Engine::Audio;
using Engine::MusicTrack;
using Engine::WavInfo;
using TestKit::Put;
using TestKit::ScopedEnv;
using TestKit::Tag;

namespace {

// A stereo IMA ADPCM file of blocks of nine frames (a header sample and one
// group of eight per channel), with an optional fact length.
std::vector<uint8_t> MakeAdpcm(const std::vector<std::vector<uint8_t>>& blocks, uint32_t fact,
                               int samplesPerBlock = 9) {
  std::vector<uint8_t> b, data;
  for (const auto& block : blocks) data.insert(data.end(), block.begin(), block.end());
  Tag(b, "RIFF");
  Put(b, 0, 4);
  Tag(b, "WAVE");
  Tag(b, "fmt ");
  Put(b, 20, 4);
  Put(b, WavInfo::kImaAdpcm, 2);
  Put(b, 2, 2);
  Put(b, 44100, 4);
  Put(b, 44100 * 16 / 9, 4);
  Put(b, 16, 2);  // block align: 2 x 4 header bytes + 2 x 4 data bytes
  Put(b, 4, 2);
  Put(b, 2, 2);
  Put(b, uint32_t(samplesPerBlock), 2);
  if (fact) {
    Tag(b, "fact");
    Put(b, 4, 4);
    Put(b, fact, 4);
  }
  Tag(b, "data");
  Put(b, uint32_t(data.size()), 4);
  b.insert(b.end(), data.begin(), data.end());
  uint32_t riff = uint32_t(b.size() - 8);
  std::memcpy(&b[4], &riff, 4);
  return b;
}

// One block: headers (sample, step index) per channel, then four bytes of
// nibbles per channel, the low nibble first.
std::vector<uint8_t> Block(int16_t left, uint8_t leftIndex, std::vector<uint8_t> leftBytes, int16_t right,
                           uint8_t rightIndex, std::vector<uint8_t> rightBytes) {
  std::vector<uint8_t> b;
  Put(b, static_cast<uint16_t>(left), 2);
  b.push_back(leftIndex);
  b.push_back(0);
  Put(b, static_cast<uint16_t>(right), 2);
  b.push_back(rightIndex);
  b.push_back(0);
  b.insert(b.end(), leftBytes.begin(), leftBytes.end());
  b.insert(b.end(), rightBytes.begin(), rightBytes.end());
  return b;
}

}  // namespace

TEST(MusicFileTest, DecodesImaAdpcmBlocksChannelsAndTheFactLength) {
  // Left: 0 at step index 0, then nibbles 4, C, 7 and zeros; right: 1000 at
  // index 10, then "minus nothing" (8) throughout. Worked out by hand from
  // the IMA tables: each nibble adds (or takes) step/8 plus its bits' steps.
  auto first = Block(0, 0, {0xC4, 0x07, 0x00, 0x00}, 1000, 10, {0x88, 0x88, 0x88, 0x88});
  auto second = Block(-500, 0, {0xC4, 0x00, 0x00, 0x00}, 0, 0, {0x00, 0x00, 0x00, 0x00});
  const int16_t left[12] = {0, 7, -3, 16, 18, 20, 22, 24, 26, -500, -493, -503};
  const int16_t right[12] = {1000, 998, 996, 994, 993, 992, 991, 990, 989, 0, 0, 0};

  std::vector<uint8_t> file = MakeAdpcm({first, second}, 12);
  WavInfo info;
  ASSERT_EQ(Engine::ParseWavHeader(file.data(), file.size(), info), "");
  EXPECT_EQ(info.format, WavInfo::kImaAdpcm);
  EXPECT_EQ(info.Frames(), 12u) << "the fact chunk cuts the last block short";
  std::vector<int16_t> pcm;
  ASSERT_EQ(Engine::DecodeImaAdpcm(file.data(), file.size(), info, pcm), "");
  ASSERT_EQ(pcm.size(), 24u);
  for (int f = 0; f < 12; ++f) {
    EXPECT_EQ(pcm[2 * f], left[f]) << "left, frame " << f;
    EXPECT_EQ(pcm[2 * f + 1], right[f]) << "right, frame " << f;
  }
  // Without a fact chunk every frame of the blocks plays.
  file = MakeAdpcm({first, second}, 0);
  ASSERT_EQ(Engine::ParseWavHeader(file.data(), file.size(), info), "");
  EXPECT_EQ(info.Frames(), 18u);

  // Broken files: a clear reason, never a read past the end.
  struct Bad {
    std::vector<uint8_t> file;
    const char* problem;
    bool atDecode;
  };
  std::vector<Bad> bad = {
      {MakeAdpcm({first}, 0, 10), "cannot hold", false},
      {MakeAdpcm({Block(0, 89, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0})}, 0), "step index 89", true},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.problem);
    std::string problem = Engine::ParseWavHeader(c.file.data(), c.file.size(), info);
    if (c.atDecode) {
      ASSERT_EQ(problem, "");
      problem = Engine::DecodeImaAdpcm(c.file.data(), c.file.size(), info, pcm);
    }
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
  for (size_t n = 0; n < file.size(); ++n) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(n));
    if (Engine::ParseWavHeader(cut.data(), cut.size(), info) == "") {
      EXPECT_EQ(Engine::DecodeImaAdpcm(cut.data(), cut.size(), info, pcm), "") << n << " bytes";
    }
  }
}

TEST(MusicFileTest, GeneratedLoopsLoadHeadlessByName) {
  TestKit::TestContext ctx;
  struct Expect {
    const char* name;
    float seconds;  // bars x beats x 60 / tempo
  };
  for (Expect e : {Expect{"MenuLoop", 8 * 4 * 60 / 96.0f}, Expect{"RunLoop", 16 * 4 * 60 / 128.0f},
                   Expect{"BossLoop", 8 * 4 * 60 / 144.0f}}) {
    SCOPED_TRACE(e.name);
    MusicTrack* track = Engine::Assets::Get<MusicTrack>(e.name);
    ASSERT_NE(track, nullptr);
    EXPECT_NEAR(track->length(), e.seconds, 1e-3);
    EXPECT_EQ(track->channels(), 2);
    EXPECT_EQ(track->frequency(), 44100);
    uint32_t frames = 1;
    EXPECT_EQ(track->DevicePcm(frames), nullptr) << "nothing decoded without a device";
    EXPECT_EQ(frames, 0u);
  }
  try {
    Engine::Assets::Get<MusicTrack>("NoSuchLoop");
    ADD_FAILURE() << "a missing track loaded";
  } catch (const Engine::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("music/NoSuchLoop.wav"), std::string::npos) << e.what();
  }
  try {
    MusicTrack::FromWav("eight", TestKit::MakeWav({.bits = 8}), "music/eight.wav");
    ADD_FAILURE() << "8-bit music loaded";
  } catch (const Engine::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("16-bit"), std::string::npos) << e.what();
  }
}

// The browser build's music arrives after its first frame: a track asked for
// before its file is there plays as silence, and starts once the file lands.
TEST(MusicOutputTest, ATrackWhoseFileArrivesLateStartsWhenItLands) {
  const std::string dir = TestKit::MakeTempDir();
  {
    TestKit::TestContext ctx;
    std::vector<std::string> roots = Engine::Assets::Roots();
    roots.insert(roots.begin(), dir);
    Engine::Assets::SetRoots(roots);
    MusicTrack::SetLateArrivals(true);
    MusicTrack* track = Engine::Assets::Get<MusicTrack>("LateTone");
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->pending());
    Audio::PlayMusic(track);
    EXPECT_EQ(Audio::CurrentMusic(), track);
    ctx.StepSeconds(0.6f);
    EXPECT_TRUE(track->pending()) << "no file yet";
    const std::vector<uint8_t> wav = TestKit::MakeSineWav(4400, 441, 0.5);
    TestKit::WriteFile(dir + "/music/LateTone.wav", std::string(wav.begin(), wav.end()));
    ctx.StepSeconds(0.6f);
    EXPECT_FALSE(track->pending());
    EXPECT_NEAR(track->length(), 0.1f, 1e-3f);
    EXPECT_EQ(Audio::CurrentMusic(), track);
    if (Audio::IsDeviceOpen()) {
      uint32_t frames = 0;
      EXPECT_NE(track->DevicePcm(frames), nullptr);
      EXPECT_GT(frames, 0u);
    }
    MusicTrack::SetLateArrivals(false);
    Audio::PlayMusic(nullptr);
  }
  TestKit::RemoveTree(dir);
}

TEST(MusicOutputTest, PlayingTheSameTrackAgainChangesNothingAndNullStops) {
  TestKit::TestContext ctx;
  Engine::Assets::AddResource("music", MusicTrack::FromWav("ToneA", TestKit::MakeSineWav(4400, 441, 0.5)));
  Engine::Assets::AddResource("music", MusicTrack::FromWav("ToneB", TestKit::MakeSineWav(4400, 882, 0.5)));
  MusicTrack* a = Engine::Assets::Get<MusicTrack>("ToneA");
  MusicTrack* b = Engine::Assets::Get<MusicTrack>("ToneB");
  EXPECT_EQ(Audio::CurrentMusic(), nullptr);
  Audio::PlayMusic(a);
  Audio::PlayMusic(a);
  EXPECT_EQ(Audio::CurrentMusic(), a);
  Audio::PlayMusic(b, 0.5f);
  EXPECT_EQ(Audio::CurrentMusic(), b);
  Audio::PlayMusic(nullptr);
  EXPECT_EQ(Audio::CurrentMusic(), nullptr);
  Audio::SetMusicVolume(2);
  EXPECT_EQ(Audio::MusicVolume(), 1.0f);
}

// On SDL's disk driver: a looping sine (a whole number of periods) with the
// music switched off and on and the output paused and resumed. The mix never
// jumps more than the sine itself moves from one sample to the next (a seam,
// a cut or a hard stop would), goes fully silent while muted or paused, and
// plays again after each.
TEST(MusicOutputTest, DiskDriverLoopsWithoutASeamAndFollowsMuteAndPause) {
  std::string dir = TestKit::MakeTempDir();
  std::string raw = dir + "/music.raw";
  const double amplitude = 0.5;
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", raw);
    TestKit::TestContext ctx;
    ASSERT_TRUE(Audio::OpenDevice());
    ASSERT_EQ(Audio::DeviceFrequency(), 44100);
    auto track = MusicTrack::FromWav("Tone", TestKit::MakeSineWav(4400, 441, amplitude));
    // Each wait lets the mixer write that much output.
    auto wait = [&](int ms) { ASSERT_TRUE(TestKit::WaitForDiskOutput(raw, ms / 1000.0)); };
    wait(20);
    Audio::PlayMusic(track.get(), 0.01f);
    wait(350);  // the 100 ms loop comes round three times
    Audio::SetMusicMuted(true);
    wait(250);
    Audio::SetMusicMuted(false);
    wait(250);
    Audio::SetPaused(true);
    wait(250);
    Audio::SetPaused(false);
    wait(250);
    Audio::CloseDevice();
  }
  const std::vector<int16_t> s = TestKit::Samples16(TestKit::ReadFile(raw));
  TestKit::RemoveTree(dir);
  ASSERT_GT(s.size(), 2u * 44100);
  const double limit = amplitude * 32767 * 2 * 3.14159265358979323846 * 441 / 44100 * 1.1;
  int worst = 0;
  for (size_t i = 2; i < s.size(); ++i) worst = std::max(worst, std::abs(s[i] - s[i - 2]));
  EXPECT_LT(worst, limit) << "a jump in the output: a click";
  // 50 ms windows, each loud, silent or in between; then the runs of each.
  std::string runs;
  const size_t window = 2 * 2205;
  for (size_t at = 0; at + window <= s.size(); at += window) {
    int peak = 0;
    for (size_t i = at; i < at + window; ++i) peak = std::max(peak, std::abs(int(s[i])));
    const char kind = peak == 0 ? 's' : peak > 0.4 * amplitude * 32767 ? 'L' : '~';
    if (kind != '~' && (runs.empty() || runs.back() != kind)) runs += kind;
  }
  // Silence before the music starts, then playing, muted, playing, paused, playing.
  EXPECT_NE(runs.find("LsLsL"), std::string::npos) << runs;
}
