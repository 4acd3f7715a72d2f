#pragma once
// Random numbers. The shared generator serves the game's "global random
// numbers"; per-component generators are made with Random::MakeSeed(), which
// follows --seed so that seeded runs repeat exactly.
//
// Two draws in one expression (the arguments of one call, the two sides of
// an operator) come in an order the compiler chooses, and gcc (the desktop)
// and clang (the browser) choose differently: a seeded run would then play
// otherwise in the browser. Every draw is its own statement, in a fixed order.
#include <cstdint>

#include "engine/Math.h"

namespace Engine {

// Small fast generator (xoshiro128**), also used for per-component streams.
class Rng {
 public:
  explicit Rng(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  float Value();  // [0, 1]
  float Range(float lo, float hi);
  int Range(int lo, int hi);  // returns min when the range is empty
  // Draws z, then y, then x (then again while outside the sphere).
  Vec3 InsideUnitSphere();
  // A generator of its own (for a worker thread, say), seeded from two draws
  // of this one: the first is the high half of the seed.
  Rng Fork();
  // The generator's state in 64 bits, for digests of a run (two streams at
  // the same point of the same seed give the same value); draws nothing.
  uint64_t Fingerprint() const;

 private:
  uint32_t _s[4];
};

class Random {
 public:
  static void InitState(uint64_t seed);
  static float value() { return Shared().Value(); }
  static float Range(float minInclusive, float maxInclusive) { return Shared().Range(minInclusive, maxInclusive); }
  static int Range(int minInclusive, int maxExclusive) { return Shared().Range(minInclusive, maxExclusive); }
  static Vec3 insideUnitSphere() { return Shared().InsideUnitSphere(); }
  static Rng& Shared();
  // The generator of what only shows (particles, fades): play
  // never draws from it, so a new effect or a changed shake leaves play's
  // stream (and the golden replay) as it was. Seeded from --seed as well, so
  // seeded screenshots repeat too.
  static Rng& Looks();
  // A seed for a per-component generator of looks (a particle system), from
  // a stream of its own: making one never shifts the seeds play gets.
  static uint64_t MakeLooksSeed();
  // A seed for a new per-component generator: from the clock, or derived from
  // --seed in seeded runs.
  static uint64_t MakeSeed();
  static void SetSeeded(bool seeded, uint64_t seed);
  // A per-component seed that never draws from the shared generator (so a
  // component created at load leaves the shared stream as it was): derived
  // from --seed in seeded runs, else from the clock and `salt`.
  static uint64_t MakeSeedQuiet(uint64_t salt);
};

}  // namespace Engine
