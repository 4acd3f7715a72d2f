/*
 * Implements a small generator with four 32-bit state words, and the process-wide streams built on
 * it. A 64-bit seed is spread over the words by SplitMix, and each draw steps them. The play and
 * looks generators start from the clock; SetSeeded reseeds both and makes later per-component
 * seeds come from two running counters, so in seeded runs those seeds depend on the order of the
 * calls.
 */
#include "engine/Random.h"

#include <chrono>

namespace Engine {

namespace {
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
// Advances x as well as returning the mixed value, so repeated calls on one variable give a
// sequence.
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
bool g_seeded = false;
uint64_t g_seedStream = 0;
uint64_t g_looksStream = 0;
uint64_t ClockTicks() { return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()); }
}  // namespace

void Rng::Seed(uint64_t seed) {
  uint64_t x = seed;
  for (int i = 0; i < 4; i += 2) {
    uint64_t v = SplitMix(x);
    _s[i] = static_cast<uint32_t>(v);
    _s[i + 1] = static_cast<uint32_t>(v >> 32);
  }
  // All-zero state would map to itself and yield 0 forever.
  if (!(_s[0] | _s[1] | _s[2] | _s[3])) _s[0] = 1;
}

uint32_t Rng::NextU32() {
  uint32_t result = Rotl(_s[1] * 5, 7) * 9;
  uint32_t t = _s[1] << 9;
  _s[2] ^= _s[0];
  _s[3] ^= _s[1];
  _s[1] ^= _s[2];
  _s[0] ^= _s[3];
  _s[2] ^= t;
  _s[3] = Rotl(_s[3], 11);
  return result;
}

uint64_t Rng::Fingerprint() const {
  uint64_t low = static_cast<uint64_t>(_s[2]) << 32 | _s[3];
  // SplitMix changes only the local low, so the generator's state stays put.
  return (static_cast<uint64_t>(_s[0]) << 32 | _s[1]) ^ SplitMix(low);
}

float Rng::Value() {
  // 24 random bits over [0, 1] inclusive at both ends.
  return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Rng::Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

int Rng::Range(int lo, int hi) {
  // An empty range returns without drawing, so the stream does not advance.
  if (hi <= lo) return lo;
  uint32_t span = static_cast<uint32_t>(hi - lo);
  // hi is excluded: for Range(3, 7) the span is 4, and a draw of 10 gives 3 + 10 % 4 = 5.
  return lo + static_cast<int>(NextU32() % span);
}

Vec3 Rng::InsideUnitSphere() {
  for (;;) {
    // z first: the order the desktop build has always drawn them in (its
    // compiler evaluated the three arguments of one call from the last), so
    // seeded runs and the golden replay stay as they were.
    const float z = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    const float x = Range(-1.0f, 1.0f);
    const Vec3 p(x, y, z);
    // Rejected points cost three more draws, so the number consumed varies from call to call.
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Rng Rng::Fork() {
  const uint64_t high = NextU32();
  const uint64_t low = NextU32();
  return Rng(high << 32 | low);
}

Rng& Random::Shared() {
  static Rng rng(ClockTicks());
  return rng;
}

Rng& Random::Looks() {
  static Rng rng(ClockTicks() ^ 0x6c6f6f6b73ull);
  return rng;
}

void Random::InitState(uint64_t seed) { Shared().Seed(seed); }

void Random::SetSeeded(bool seeded, uint64_t seed) {
  g_seeded = seeded;
  g_seedStream = seed * 7919u + 17u;
  g_looksStream = seed * 104729u + 0x6c6f6f6b73ull;
  if (seeded) {
    InitState(seed);
    // Seeds from a copy, leaving g_looksStream at its start for MakeLooksSeed.
    uint64_t x = g_looksStream;
    Looks().Seed(SplitMix(x));
  }
}

uint64_t Random::MakeLooksSeed() {
  if (g_seeded) return SplitMix(g_looksStream);
  uint64_t mix = ClockTicks() ^ (static_cast<uint64_t>(Looks().NextU32()) << 17);
  return SplitMix(mix);
}

uint64_t Random::MakeSeed() {
  if (g_seeded) return SplitMix(g_seedStream);
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         (static_cast<uint64_t>(Shared().NextU32()) << 17);
}

uint64_t Random::MakeSeedQuiet(uint64_t salt) {
  // Seeded runs ignore salt and advance the same counter as MakeSeed, so calls to either shift the
  // seeds that follow.
  if (g_seeded) return SplitMix(g_seedStream);
  uint64_t mix = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^ salt;
  return SplitMix(mix);
}

}  // namespace Engine
