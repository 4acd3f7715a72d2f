/*
 * Fills the static pointers that the rest of the game reads through App. Init does all the work,
 * and the reset is an Init with nulls, so both leave the same set of pointers written.
 */
#include "core/App.h"

#include "core/Settings.h"
#include "core/VibrationsController.h"

namespace BaseCore {

void App::Init(Engine::Camera* camera, Engine::Transform* runtime, BaseCore::Settings* settings,
               BaseCore::PlayerState* playerState) {
  s_camera = camera;
  s_runtime = runtime;
  s_settings = settings;
  s_playerState = playerState;
  // The sections are taken once, here; they are not re-read later.
  s_system = settings ? &settings->System : nullptr;
  s_vibration = settings ? &settings->Vibrations : nullptr;
  s_visual = settings ? &settings->Visual : nullptr;
  s_logic = settings ? &settings->Logic : nullptr;
  s_game = settings ? &settings->Game : nullptr;
  s_cameraSettings = settings ? &settings->Camera : nullptr;
  // Points into the Game section itself, not at a copy, and is null together with it.
  s_shoot = settings ? &settings->Game.ShootSettings : nullptr;
}

void App::Vibrate(Engine::HapticKind hapticType) { VibrationsController::Vibrate(hapticType); }

void App::ResetForTests() { Init(nullptr, nullptr, nullptr, nullptr); }

}  // namespace BaseCore
