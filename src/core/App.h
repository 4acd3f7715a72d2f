#pragma once
// Static access to what the whole game shares: the main camera, the runtime
// root, the settings asset and its sections, the player state and the shot
// settings. Set once by start-up (Initializing); App owns nothing: the assets
// live for the process, the camera and the runtime root for the one scene.
#include <cstdint>

namespace Engine {
class Camera;
class Transform;
enum class HapticKind : int32_t;
}  // namespace Engine
namespace Game {
class ShootSettings;
}

namespace BaseCore {

class Settings;
class PlayerState;
class SystemSettings;
class VibrationSettings;
class VisualSettings;
class LogicSettings;
class GameSettings;
class CameraSettings;

class App {
 public:
  static void Init(Engine::Camera* camera, Engine::Transform* runtime, BaseCore::Settings* settings,
                   BaseCore::PlayerState* playerState);

  static Engine::Camera* Camera() { return s_camera; }
  static Engine::Transform* Runtime() { return s_runtime; }
  static BaseCore::Settings* Settings() { return s_settings; }
  static BaseCore::PlayerState* PlayerState() { return s_playerState; }
  static BaseCore::SystemSettings* SystemSettings() { return s_system; }
  static BaseCore::VibrationSettings* VibrationSettings() { return s_vibration; }
  static BaseCore::VisualSettings* VisualSettings() { return s_visual; }
  static BaseCore::LogicSettings* LogicSettings() { return s_logic; }
  static BaseCore::GameSettings* GameSettings() { return s_game; }
  static BaseCore::CameraSettings* CameraSettings() { return s_cameraSettings; }
  static ::Game::ShootSettings* ShootSettings() { return s_shoot; }

  // Forwards to VibrationsController::Vibrate (nothing in the game calls it).
  static void Vibrate(Engine::HapticKind hapticType);

  // Clears everything (test fixtures; the game sets it once per process).
  static void ResetForTests();

 private:
  static inline Engine::Camera* s_camera = nullptr;
  static inline Engine::Transform* s_runtime = nullptr;
  static inline BaseCore::Settings* s_settings = nullptr;
  static inline BaseCore::PlayerState* s_playerState = nullptr;
  static inline BaseCore::SystemSettings* s_system = nullptr;
  static inline BaseCore::VibrationSettings* s_vibration = nullptr;
  static inline BaseCore::VisualSettings* s_visual = nullptr;
  static inline BaseCore::LogicSettings* s_logic = nullptr;
  static inline BaseCore::GameSettings* s_game = nullptr;
  static inline BaseCore::CameraSettings* s_cameraSettings = nullptr;
  static inline ::Game::ShootSettings* s_shoot = nullptr;
};

}  // namespace BaseCore
