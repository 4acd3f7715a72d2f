#pragma once
// A rate limiter in front of the haptics layer: one vibration per haptic kind
// every VibrationSettings::MinDelayByType seconds of game time, and none while
// the vibration switch is off.
#include <array>

#include "engine/Haptics.h"

namespace BaseCore {

class VibrationsController {
 public:
  static bool IsReady(Engine::HapticKind hapticType);
  static void Vibrate(Engine::HapticKind hapticType);
  static void ResetForTests();

 private:
  // Game time of each kind's last vibration; absent kinds count as 0.
  static inline std::array<float, 10> s_last{};
};

}  // namespace BaseCore
