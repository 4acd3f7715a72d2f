/*
 * Decides a light's shadows once at creation from the device's memory, while the static functions
 * read and switch the main light at any later time.
 */
#include "common/LightController.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"

namespace Toolbox {

CD_REGISTER_COMPONENT(LightController);

bool LightController::ShadowsSuitFor(int memoryMegabytes) {
  // Zero or less counts as unknown: 0 and 1500 keep shadows, 1499 loses them.
  return memoryMegabytes <= 0 || memoryMegabytes >= kMinMemoryForShadows;
}

void LightController::Awake() {
  // A light set in the scene data wins over the one on this object.
  if (!_lightShadow) _lightShadow = GetComponent<Engine::Light>();
  Engine::Light* light = _lightShadow.Get();
  if (!light) return;
  const int memory = Engine::Application::systemMemorySize();
  if (ShadowsSuitFor(memory)) return;
  light->shadows = false;
  Engine::Log::Info("shadows off: the device has " + std::to_string(memory) + " MB of memory");
}

bool LightController::SetShadows(bool on) {
  Engine::Light* light = Engine::Light::main();
  if (!light) return false;
  light->shadows = on;
  return true;
}

bool LightController::ShadowsOn() {
  const Engine::Light* light = Engine::Light::main();
  return light && light->shadows;
}

}  // namespace Toolbox
