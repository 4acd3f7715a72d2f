#pragma once
// Haptic feedback: short patterns of a named kind and plain vibrations of a
// number of milliseconds. Game code (the vibration provider and the
// vibrations controller) calls it on the main thread. Where the device can't
// vibrate every request is a harmless no-op; every request is also written
// to the engine log at debug level so testers can see what would have
// vibrated.
#include <cstdint>

namespace Engine {

struct EnumInfo;

// The patterns, in the haptics library's own order.
enum class HapticKind : int32_t {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
  RigidImpact = 7,
  SoftImpact = 8,
  None = 9,
};
const EnumInfo& DescribeEnum(HapticKind);

class Haptics {
 public:
  // Opens whatever rumble device there is; safe to call more than once.
  static void Init();
  // A plain vibration of `milliseconds`.
  static void Vibrate(int milliseconds);
  // The platform's standard vibration.
  static void VibrateDefault();
  // The "reject" pattern (three short pulses).
  static void VibrateReject();
  // A short pattern of the given kind; None plays nothing.
  static void Play(HapticKind kind);
  static bool IsMobile();

  // Requests made since the process started (or the last ResetCounters),
  // whether or not a device played them. For tests and tools.
  static int RequestCount();
  static void ResetCounters();
};

}  // namespace Engine
