#pragma once
// The registry of the scene's single-instance services. Each slot is a weak
// handle: it reads as null once its component is destroyed, until something
// overwrites it. Start-up fills Camera, MyInput, Bullets, BoostManager,
// SelectPowerUp and Game; every other service registers itself when it is
// created (Awake). No component reads a slot during its own Awake: the scene
// creates its components in an order the game does not control.
#include "engine/Object.h"

namespace Game {
class CameraController;
class GameController;
class Level;
class Player;
class BulletsController;
class BoostManager;
class SelectPowerUp;
class Difficulty;
class BlockFactory;
}  // namespace Game
namespace Data {
class DataManager;
}
namespace UI {
class MainCanvasManager;
}
class VibrationProvider;
class SoundProvider;
class AnalyticSender;
class AdsErrorScreen;
class FadeScreen;

namespace BaseCore {

class MyInput;

struct Controllers {
  static inline Engine::Ref<::Game::CameraController> Camera;
  static inline Engine::Ref<BaseCore::MyInput> MyInput;
  static inline Engine::Ref<::Game::GameController> Game;
  static inline Engine::Ref<::Game::Level> Level;
  static inline Engine::Ref<::Game::Player> Player;
  static inline Engine::Ref<::Game::BulletsController> Bullets;
  static inline Engine::Ref<::Game::BoostManager> BoostManager;
  static inline Engine::Ref<::Game::SelectPowerUp> SelectPowerUp;
  static inline Engine::Ref<::Game::Difficulty> Difficulty;
  static inline Engine::Ref<::Game::BlockFactory> BlockFactory;
  static inline Engine::Ref<::Data::DataManager> Data;
  static inline Engine::Ref<::UI::MainCanvasManager> MainCanvas;
  static inline Engine::Ref<::VibrationProvider> VibrationProvider;
  static inline Engine::Ref<::SoundProvider> SoundProvider;
  static inline Engine::Ref<::AnalyticSender> AnalyticSender;
  static inline Engine::Ref<::AdsErrorScreen> AdsErrorScreen;
  static inline Engine::Ref<::FadeScreen> FadeScreen;

  // Empties every slot (test fixtures; the game never clears the registry).
  static void ResetForTests();
};

}  // namespace BaseCore
