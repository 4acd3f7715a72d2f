#pragma once
// Frame-rate independence for rules that were tuned frame by frame at 60 Hz.
// A rule such as "the speed halves every frame" or "the frame that fires
// adds no time" plays differently at 30 or 120 fps; counted in ticks of
// 1/60 s instead it plays the same in time at any frame rate. A frame within
// rounding of 1/60 s (the usual --fixed-dt 0.0166667, or a 60 Hz display)
// counts as exactly one tick, so that 60 fps play is bit for bit what the
// rule gave when it was counted in frames.
#include <cmath>

namespace Toolbox {

inline constexpr float kTick = 1.0f / 60.0f;

// A frame of `dt` seconds in ticks: exactly 1 within 0.1 % of 1/60 s.
inline float Ticks(float dt) {
  const float ticks = dt * 60.0f;
  return std::fabs(ticks - 1.0f) < 1e-3f ? 1.0f : ticks;
}

// What a factor applied once a tick comes to over a frame of `dt`
// seconds: factor to the power Ticks(dt) (exactly `factor` for one tick).
inline float PerTick(float factor, float dt) {
  const float ticks = Ticks(dt);
  return ticks == 1.0f ? factor : std::pow(factor, ticks);
}

// How much of the way a blend that covers `fraction` of what is left every
// tick covers over a frame of `dt` seconds: `fraction` for one tick, 0 for a
// frame of no time (a paused clock moves nothing), the whole way at most.
inline float BlendPerTick(float fraction, float dt) {
  const float ticks = Ticks(dt);
  if (ticks == 1.0f) return fraction;
  if (ticks <= 0.0f || fraction <= 0.0f) return 0.0f;
  if (fraction >= 1.0f) return 1.0f;
  return 1.0f - std::pow(1.0f - fraction, ticks);
}

// `dt` less one tick, exactly 0 for a frame of one tick: what a frame
// counts beyond the tick a rule spends (a gun's clock stands for one tick
// when it fires).
inline float BeyondTick(float dt) { return Ticks(dt) == 1.0f ? 0.0f : dt - kTick; }

}  // namespace Toolbox
