#pragma once
#include "engine/Math.h"
#include "engine/Reflection.h"

namespace BaseCore {

// A camera placement: position, Euler rotation in degrees, and how long the
// camera takes to move there.
class Orientation {
 public:
  Engine::Vec3 Position{0.0f};
  Engine::Vec3 Rotation{0.0f};
  float SpeedTransition = 1;  // kept with the data; nothing reads it
  float TransitionTime = 1;   // seconds

  static void Reflect(Engine::ClassBuilder<Orientation>& b) {
    b.Field("Position", &Orientation::Position)
        .Field("Rotation", &Orientation::Rotation)
        .Field("SpeedTransition", &Orientation::SpeedTransition)
        .Field("TransitionTime", &Orientation::TransitionTime);
  }
};

}  // namespace BaseCore
