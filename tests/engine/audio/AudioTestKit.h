#pragma once
// Helpers for tests that touch the audio output: WAV files made in memory,
// environment switches for SDL's audio driver, the peak of raw output, and a
// wait for the output SDL's disk driver has written.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"

namespace TestKit {

inline void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Tag(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

struct WavLayout {
  int format = 1, channels = 1, rate = 44100, bits = 16;
  uint32_t frames = 4410;
  bool listChunkFirst = false;  // an odd-sized chunk before "fmt "
  bool dataFirst = false;
  bool omitData = false;
};

// A WAV file with a tone of alternating full-scale samples.
inline std::vector<uint8_t> MakeWav(const WavLayout& s) {
  std::vector<uint8_t> fmt, data, b;
  Put(fmt, s.format, 2);
  Put(fmt, s.channels, 2);
  Put(fmt, s.rate, 4);
  Put(fmt, s.rate * s.channels * s.bits / 8, 4);
  Put(fmt, s.channels * s.bits / 8, 2);
  Put(fmt, s.bits, 2);
  for (uint32_t i = 0; i < s.frames * s.channels; ++i) Put(data, (i / 20) % 2 ? 0x6000 : 0xA000, s.bits / 8);
  Tag(b, "RIFF");
  Put(b, 0, 4);  // patched below
  Tag(b, "WAVE");
  auto chunk = [&](const char* tag, const std::vector<uint8_t>& body) {
    Tag(b, tag);
    Put(b, static_cast<uint32_t>(body.size()), 4);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
  };
  if (s.listChunkFirst) chunk("LIST", {'a', 'b', 'c'});
  if (s.dataFirst) chunk("data", data);
  chunk("fmt ", fmt);
  if (!s.dataFirst && !s.omitData) chunk("data", data);
  uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(&b[4], &riff, 4);
  return b;
}

// A 16-bit PCM WAV file of a sine at `freq` Hz (a whole number of periods
// in `frames` makes a seamless loop), the same on every channel.
inline std::vector<uint8_t> MakeSineWav(uint32_t frames, double freq, double amplitude, int channels = 2,
                                        int rate = 44100) {
  const uint32_t data = frames * uint32_t(channels) * 2;
  std::vector<uint8_t> b;
  b.reserve(44 + data);
  Tag(b, "RIFF");
  Put(b, 36 + data, 4);
  Tag(b, "WAVE");
  Tag(b, "fmt ");
  Put(b, 16, 4);
  Put(b, 1, 2);
  Put(b, uint32_t(channels), 2);
  Put(b, uint32_t(rate), 4);
  Put(b, uint32_t(rate * channels * 2), 4);
  Put(b, uint32_t(channels * 2), 2);
  Put(b, 16, 2);
  Tag(b, "data");
  Put(b, data, 4);
  for (uint32_t f = 0; f < frames; ++f) {
    const double v = amplitude * std::sin(2 * 3.14159265358979323846 * freq * f / rate);
    for (int c = 0; c < channels; ++c) Put(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))), 2);
  }
  return b;
}

// Signed 16-bit samples of raw output.
inline std::vector<int16_t> Samples16(const std::string& raw) {
  std::vector<int16_t> v(raw.size() / 2);
  std::memcpy(v.data(), raw.data(), v.size() * 2);
  return v;
}

// Sets an environment variable for one scope (the test run sets the audio
// driver to "dummy"; a few cases need another).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : _name(name) {
    const char* old = std::getenv(name);
    _had = old != nullptr;
    if (old) _old = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (_had) setenv(_name, _old.c_str(), 1);
    else unsetenv(_name);
  }

 private:
  const char* _name;
  bool _had = false;
  std::string _old;
};

// Peak of raw signed 16-bit samples.
inline int Peak16(const std::string& raw) {
  int peak = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    int16_t v;
    std::memcpy(&v, raw.data() + i, 2);
    peak = std::max(peak, std::abs(static_cast<int>(v)));
  }
  return peak;
}

// Waits until SDL's disk driver has written `seconds` more output to `path`
// than the file holds now (16-bit samples at the open device's rate and
// channels): the mixer has run that far, however busy the machine. Polls the
// file's size; false after `timeout` seconds of wall clock (a driver that
// writes nothing).
inline bool WaitForDiskOutput(const std::string& path, double seconds, double timeout = 30) {
  auto size = [&] {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    return ec ? uintmax_t{0} : n;
  };
  const double bytesPerSecond = double(Engine::Audio::DeviceFrequency()) * Engine::Audio::DeviceChannels() * 2;
  const uintmax_t until = size() + static_cast<uintmax_t>(seconds * bytesPerSecond);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  while (size() < until) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace TestKit
