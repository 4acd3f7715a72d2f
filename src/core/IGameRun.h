#pragma once
// What the layers below play ask of the game controller (game/play/
// GameController.h): where the run stands, the pause holds of the screens
// that stop play, the parent of the loose cubes, the win the boss calls, and
// the first level creation that start-up begins. Reached through the
// registry: Controllers::GameRun().
#include "engine/Sequence.h"

namespace Engine {
class Transform;
}

namespace BaseCore {

class IGameRun {
 public:
  virtual ~IGameRun() = default;

  // The first level creation, `delay` seconds from now; a sequence that
  // start-up runs (and owns).
  virtual Engine::Sequence Initiation(float delay) = 0;

  virtual bool IsGameStarted() const = 0;
  // Play is held: weapons, blocks and the level's play time stand still.
  virtual bool IsGamePause() const = 0;
  // A run is going and has not ended.
  virtual bool IsRunInProgress() const = 0;
  // The run was lost or won.
  virtual bool GameFinished() const = 0;
  virtual bool IsLost() const = 0;
  // The run is won (the boss has no block left). Counts only while a run is
  // in progress.
  virtual void GameWin() = 0;

  // Screens that stop play and game time while they are open. Each holds and
  // releases only its own bit; play resumes when the last one lets go.
  enum class PauseHolder : unsigned { PauseMenu = 1, PowerUpChoice = 2 };
  virtual void HoldPause(PauseHolder holder) = 0;
  virtual void ReleasePause(PauseHolder holder) = 0;

  // Where loose cubes gather until they go back to the pool.
  virtual Engine::Transform* CubesParent() const = 0;
};

}  // namespace BaseCore
