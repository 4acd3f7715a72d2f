#pragma once
// The registry of the scene's single-instance services. Each slot is a weak
// handle: it reads as null once its component is destroyed, until something
// overwrites it. Start-up fills Camera, MyInput, Bullets, BoostManager,
// SelectPowerUp and Game; every other service registers itself when it is
// created (Awake). No component reads a slot during its own Awake: the scene
// creates its components in an order the game does not control.
//
// The slots name the services' own types, of every layer. A layer below a
// service's own reads it through an interface of its own layer that the
// service implements (docs/layers.md): GameRun(), Vehicle() and the others
// below, or As<I>(slot) for any other.
#include "engine/Component.h"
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
class ICameraRig;
class IFade;
class IGameRun;
class ILevelProgress;
class IStages;
class IVehicle;
class IVibration;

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

  // A slot's service seen through an interface of a lower layer; null when
  // the slot is empty or its component lacks the interface.
  template <class I, class T> static I* As(const Engine::Ref<T>& slot) {
    return Engine::ComponentCast<I>(static_cast<Engine::Component*>(slot.GetObject()));
  }
  static IGameRun* GameRun();              // Game
  static ICameraRig* CameraRig();          // Camera
  static ILevelProgress* LevelProgress();  // Level
  static IVehicle* Vehicle();              // Player
  static IStages* Stages();                // Difficulty
  static IFade* Fade();                    // FadeScreen
  static IVibration* Vibration();          // VibrationProvider

  // Empties every slot (test fixtures; the game never clears the registry).
  static void ResetForTests();
};

}  // namespace BaseCore
