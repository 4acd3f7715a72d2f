#pragma once
// Game and real clocks of the frame loop. Game time is scaled by the time
// scale (0 stops it and every fixed step); real (unscaled) time is not.
// Inside FixedUpdate, deltaTime() is the fixed step and time() the fixed
// clock, as components moving bodies expect.
#include <cstdint>

namespace Engine {

struct TimeState {
  double time = 0;
  double fixedTime = 0;
  double unscaledTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 1.0f / 60.0f;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;
  double accumulator = 0;
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  static float time() { return static_cast<float>(s.inFixedStep ? s.fixedTime : s.time); }
  static double timeAsDouble() { return s.inFixedStep ? s.fixedTime : s.time; }
  static float unscaledTime() { return static_cast<float>(s.unscaledTime); }
  static double unscaledTimeAsDouble() { return s.unscaledTime; }
  static float deltaTime() { return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime; }
  static float unscaledDeltaTime() { return s.unscaledDeltaTime; }
  static float fixedDeltaTime() { return s.fixedDeltaTime; }
  static float timeScale() { return s.timeScale; }
  static int64_t frameCount() { return s.frameCount; }
  static float maximumDeltaTime() { return s.maximumDeltaTime; }
  static bool inFixedTimeStep() { return s.inFixedStep; }

  static void SetTimeScale(float scale) { s.timeScale = scale < 0 ? 0 : scale; }
  static void SetFixedDeltaTime(float dt) { s.fixedDeltaTime = dt; }
  static void SetMaximumDeltaTime(float dt) { s.maximumDeltaTime = dt; }

 private:
  friend class Runtime;
  using State = TimeState;
  static inline State s;
};

}  // namespace Engine
