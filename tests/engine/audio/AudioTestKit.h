#pragma once
// Helpers for tests that touch the audio output: WAV files made in memory,
// environment switches for SDL's audio driver, and the peak of raw output.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

}  // namespace TestKit
