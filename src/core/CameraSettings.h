/*
 * Holds the camera placements and lists its fields by name for the engine's reflection.
 */
#pragma once
#include "core/Orientation.h"
#include "engine/Math.h"
#include "engine/Reflection.h"

namespace BaseCore {

// The four camera placements (nothing stored).
class CameraSettings {
 public:
  Orientation DefaultOrientation;
  Orientation GamePlayOrientation;
  Orientation HighOrientation;
  Orientation BossOrientation;
  Engine::Color ColorBackground;  // nothing reads it

  // The names are plain strings apart from the members, so renaming a member leaves its registered
  // name unchanged, and a new member stays out of reflection until it is added here.
  static void Reflect(Engine::ClassBuilder<CameraSettings>& b) {
    b.Field("DefaultOrientation", &CameraSettings::DefaultOrientation)
        .Field("GamePlayOrientation", &CameraSettings::GamePlayOrientation)
        .Field("HighOrientation", &CameraSettings::HighOrientation)
        .Field("BossOrientation", &CameraSettings::BossOrientation)
        .Field("ColorBackground", &CameraSettings::ColorBackground);
  }
};

}  // namespace BaseCore
