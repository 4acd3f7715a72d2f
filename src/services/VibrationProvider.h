#pragma once
// Short haptic feedback for game moments (a block breaks, an upgrade is
// bought, the shield is spent, the vehicle is destroyed). One provider lives
// in the scene and registers itself as Controllers::VibrationProvider on
// creation; callers use the static Vibrate.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace Engine {
struct EnumInfo;
}

class VibrationProvider : public Engine::Component {
 public:
  enum class VibrationType : int32_t {
    Default = 0,  // the platform's standard vibration (mobile only)
    Pop = 1,      // one 50 ms pulse (mobile only)
    Peek = 2,     // one 100 ms pulse (mobile only)
    Nope = 3,     // the reject pattern
  };

  // Game time before which nothing plays.
  float canVibrateTime = 0;
  // Minimum spacing of two vibrations, seconds of game time.
  float delay = 0.1f;

  void Awake() override;

  // Plays `type` through the registered provider; nothing without one.
  static void Vibrate(VibrationType type);
  // The same on this provider: nothing when vibration is off or within
  // `delay` of the previous request. The spacing moves on even when the
  // device could play nothing, so the rule holds everywhere.
  void VibrateNow(VibrationType type);

  bool _vibroEnabled() const;
  bool _canVibrate() const;

  static void Reflect(Engine::ClassBuilder<VibrationProvider>& b) { b.Field("delay", &VibrationProvider::delay); }
};

const Engine::EnumInfo& DescribeEnum(VibrationProvider::VibrationType);
