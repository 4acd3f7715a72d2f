#pragma once
// Haptic feedback: short patterns of a named kind and plain vibrations of a
// number of milliseconds. Game code (the vibration provider and the
// vibrations controller) calls it on the main thread.
//
// What a request does depends on the device:
//   - a phone: its vibration motor;
//   - a browser: the page's vibration call (navigator.vibrate: Android's
//     browsers; missing on iOS and most desktops, where nothing plays), every
//     request including the named patterns, whole;
//   - desktop with a game controller that can rumble: the controller's rumble
//     stands in for the phone's motor (Vibrate, VibrateDefault, VibrateReject;
//     the named patterns of Play stay phone-only);
//   - anything else (desktop without a controller, --headless): nothing.
// Every request is also written to the engine log at debug level
// ("haptics: vibrate 50 ms"), so tests and testers see what would have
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

// One request as the haptics layer saw it (a test seam).
struct HapticRequest {
  enum class Type { None, Vibrate, Default, Reject, Pattern };
  Type type = Type::None;
  int milliseconds = 0;                // Vibrate: the length; Default: the platform's length
  HapticKind kind = HapticKind::None;  // Pattern: its kind
  bool played = false;                 // a device (motor or controller) took it
};

class Haptics {
 public:
  // Opens whatever rumble device there is (a game controller on desktop;
  // nothing with --headless); safe to call more than once.
  static void Init();
  // Closes the device; the runtime does this when it ends.
  static void Shutdown();
  // A plain vibration of `milliseconds`.
  static void Vibrate(int milliseconds);
  // The platform's standard vibration (kDefaultMilliseconds long).
  static void VibrateDefault();
  // The reject pattern: kRejectPattern, played once.
  static void VibrateReject();
  // A short pattern of the given kind on the phone's motor; None plays
  // nothing and is not a request.
  static void Play(HapticKind kind);
  static bool IsMobile();
  // A controller that can rumble is open.
  static bool HasRumbleDevice();

  // The standard vibration's length and the reject pattern's timings in ms:
  // wait, buzz, wait, buzz (a short double buzz, "nope").
  static constexpr int kDefaultMilliseconds = 400;
  static constexpr int kRejectPattern[4] = {0, 40, 70, 40};

  // Requests made since the process started (or the last ResetCounters),
  // whether or not a device played them, and the last one. For tests and
  // tools.
  static int RequestCount();
  static const HapticRequest& LastRequest();
  static void ResetCounters();

  // For the haptics module: plays the later pulses of a pattern when due.
  static void Update();
};

}  // namespace Engine
