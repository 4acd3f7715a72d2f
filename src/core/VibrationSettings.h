#pragma once
#include "core/ISettings.h"
#include "engine/Haptics.h"
#include "engine/Reflection.h"

namespace BaseCore {

// Vibration tuning; nothing of it is stored.
class VibrationSettings : public ISettings {
 public:
  float MinDelayByType = 0.05f;                                      // seconds between two vibrations of one kind
  Engine::HapticKind ButtonClick = Engine::HapticKind::Selection;    // nothing reads it
  Engine::HapticKind ShootPlayer = Engine::HapticKind::LightImpact;  // nothing reads it

  void Save() override {}
  void Load() override {}
  void Reset() override {}

  static void Reflect(Engine::ClassBuilder<VibrationSettings>& b) {
    b.Field("MinDelayByType", &VibrationSettings::MinDelayByType)
        .Field("ButtonClick", &VibrationSettings::ButtonClick)
        .Field("ShootPlayer", &VibrationSettings::ShootPlayer);
  }
};

}  // namespace BaseCore
