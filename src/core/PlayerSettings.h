#pragma once
#include "engine/Reflection.h"

namespace Game {

// Movement settings of the vehicle for one level (from the game settings).
class PlayerSettings {
 public:
  float speed = 3;             // forward speed, world units per second
  float powerGravity = 9.81f;  // kept with the data; nothing reads it

  PlayerSettings() = default;
  PlayerSettings(float speed_, float powerGravity_) : speed(speed_), powerGravity(powerGravity_) {}

  static void Reflect(Engine::ClassBuilder<PlayerSettings>& b) {
    b.Field("speed", &PlayerSettings::speed).Field("powerGravity", &PlayerSettings::powerGravity);
  }
};

}  // namespace Game
