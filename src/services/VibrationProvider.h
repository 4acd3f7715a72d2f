#pragma once
// Short haptic feedback for game moments (a block breaks, an upgrade is
// bought, the shield is spent, the vehicle is destroyed). One provider lives
// in the scene and registers itself as Controllers::VibrationProvider on
// creation; callers use the static Vibrate.
#include "core/IVibration.h"
#include "engine/Component.h"
#include "engine/Reflection.h"

class VibrationProvider : public Engine::Component, public BaseCore::IVibration {
 public:
  // Default, Pop, Peek, Nope: core's, so that the settings can ask for one.
  using VibrationType = BaseCore::VibrationType;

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
  void VibrateNow(VibrationType type) override;

  bool _vibroEnabled() const;
  bool _canVibrate() const;

  static void Reflect(Engine::ClassBuilder<VibrationProvider>& b) { b.Field("delay", &VibrationProvider::delay); }
};
