#pragma once
// What the layers below the services ask of the vibration provider
// (services/VibrationProvider.h), and the patterns it plays. Reached through
// the registry: Controllers::Vibration().
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace BaseCore {

// The haptic patterns of game moments (VibrationProvider::VibrationType).
enum class VibrationType : int32_t {
  Default = 0,  // the platform's standard vibration (mobile only)
  Pop = 1,      // one 50 ms pulse (mobile only)
  Peek = 2,     // one 100 ms pulse (mobile only)
  Nope = 3,     // the reject pattern
};
const Engine::EnumInfo& DescribeEnum(VibrationType);

class IVibration {
 public:
  virtual ~IVibration() = default;
  // Plays `type` unless vibration is off or the previous one was too recent.
  virtual void VibrateNow(VibrationType type) = 0;
};

}  // namespace BaseCore
