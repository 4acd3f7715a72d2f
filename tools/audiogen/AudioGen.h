// What the sound and music generators share: a small deterministic noise
// source and the little-endian writers of their WAV files. Header only; each
// generator is one file compiled on its own at build time.
#pragma once

#include <cstdint>
#include <vector>

namespace AudioGen {

// xorshift32, white in -1..1; the same seed gives the same sound everywhere.
class Noise {
 public:
  explicit Noise(uint32_t seed) : _s(seed ? seed : 1) {}
  double Next() {
    _s ^= _s << 13;
    _s ^= _s >> 17;
    _s ^= _s << 5;
    return static_cast<double>(_s) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t _s;
};

inline void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace AudioGen
