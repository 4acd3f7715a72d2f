#pragma once
#include <string>

#include "core/ISettings.h"
#include "engine/Reflection.h"

namespace BaseCore {

// The system section: packaged version and frame pacing (designer values),
// and the user's switches, stored as "Music", "Sounds", "Vibra" and
// "RateUsWasMade" (1 = true; anything else reads as false).
class SystemSettings : public ISettings {
 public:
  std::string Version = "0.0.0";
  int TargetFrameRate = 0;
  int VSyncCount = 0;
  // Frames per second on still screens (menu, pause, end panels); 0 = no slowing.
  int IdleFrameRate = 30;
  bool NoSleep = false;
  bool IsDebug = true;
  bool IsMusic = true;
  bool IsSounds = true;
  bool IsVibra = true;
  bool IsReportAnalytics = true;
  bool IsRateUsWasMade = false;

  void Save() override;
  void Load() override;
  // Music, sounds and vibration back on; the rate-us flag is kept.
  void Reset() override;

  // One switch drives music and sounds: both become the opposite of
  // IsSounds; announced through OnToggleSoundChanged. Not stored until the
  // next Settings::Save.
  void SwitchSounds();
  // Flips IsVibra, announces it, and plays the provider's "pop" pattern
  // (which only plays when vibration is now on).
  void SwitchVibra();
  void AplayAudio() {}

  static void Reflect(Engine::ClassBuilder<SystemSettings>& b);
};

}  // namespace BaseCore
