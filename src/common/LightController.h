#pragma once
// Switches the shadows of a light off on weak devices: when created, if the
// device reports less than kMinMemoryForShadows megabytes of memory (and
// reports any at all), _lightShadow (none: the light on the same object)
// casts no shadows. Put it on the scene's sun.
//
// SetShadows is the switch for everything else (a debug panel, a settings
// entry): it turns the main light's shadows on or off at once.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class Light;
}

namespace Toolbox {

class LightController : public Engine::Component {
 public:
  static constexpr int kMinMemoryForShadows = 1500;

  Engine::Ref<Engine::Light> _lightShadow;

  void Awake() override;

  // Whether a device with this much memory (megabytes) keeps shadows; 0
  // means the platform could not say, which keeps them.
  static bool ShadowsSuitFor(int memoryMegabytes);
  // The main light's shadows on or off; false when there is no light.
  static bool SetShadows(bool on);
  static bool ShadowsOn();

  static void Reflect(Engine::ClassBuilder<LightController>& b) {
    b.Field("_lightShadow", &LightController::_lightShadow);
  }
};

}  // namespace Toolbox
