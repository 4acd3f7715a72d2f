#pragma once
// Runs the game: creates the level for the player's place in the
// progression, starts a run, records how it ended (lost, exited, won) and
// reloads the level between runs behind the fade. It owns the flags every
// other component reads to know whether play runs or is paused, and saves
// the settings and the player state at the save points (application pause,
// resume and quit, and every reload). Registered as Controllers::Game by
// start-up; tells everybody else through the event hub. The layers below
// play know it as the run's state (core/IGameRun.h).
#include <vector>

#include "core/IGameRun.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "engine/Template.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine
namespace BaseCore {
class ILevelProgress;
}

namespace Game {

class Level;

class GameController : public Engine::Component, public BaseCore::IGameRun {
 public:
  Engine::Ref<Engine::GameObject> _playerGO;
  Engine::TemplateRef _customLevel;
  std::vector<Engine::TemplateRef> _levels;
  Engine::Ref<Engine::Transform> _cubesParent;
  bool _useCustomLevel = false;
  float _fadeperiod = 0.5f;
  // Game seconds that the reload after a won intermediate stage waits before
  // its fade: the stage-won moment (the boss's cubes fly, "STAGE CLEAR!"
  // pops, the vehicle rolls on). The progression has advanced and the reload
  // is under way from the win on, so nothing can start, pause or end a run
  // in that moment. 0 fades at once.
  float _stageWonSeconds = 0;

  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // The first level creation; a sequence that start-up runs (and owns) with
  // a delay of 0.1 s.
  Engine::Sequence Initiation(float delay) override;
  void LevelCreatedCompletely(BaseCore::ILevelProgress* level);
  void StartGame();
  // The ends of a run. Each counts only while a run is in progress: a run
  // that has ended (or whose level is being reloaded) cannot end again, so a
  // crash during the fade after an exit or a win is no second end.
  void GameLose();
  void GameExit();
  void GameWin() override;
  // The pause flag alone (game time runs on): the settings and developer
  // screens. It stays up while a pause holder (below) holds play.
  void SetGamePause(bool value) { _isGamePause = value || _pauseHolds != 0; }
  // Screens that stop play and game time while they are open: the pause
  // pop-up and the power-up choice, which can be open at once (a pause
  // during the choice). Each holds and releases only its own bit; play
  // resumes (pause flag down, time scale 1) when the last one lets go, so
  // closing one never starts the clock under the other. (PauseHolder:
  // IGameRun's.)
  void HoldPause(PauseHolder holder) override;
  void ReleasePause(PauseHolder holder) override;
  // Every hold let go and play resumed: a reload never carries a pause (or a
  // stopped clock) into the next run.
  void ReleaseAllPauses();
  bool IsPauseHeldBy(PauseHolder holder) const { return (_pauseHolds & static_cast<unsigned>(holder)) != 0; }
  void CreateLevel(int number);
  // Each of these reloads; when the reload is dropped (CanReload false) it
  // changes nothing else either: no OnRestartLevel, no step of the
  // progression, no switch of the custom level.
  void RestartLevel();
  void NextLevel();
  void PrevLevel();
  void BaseLevel();
  // Reloads behind the fade unless the level is blocked. A reload asked for
  // while one is running is dropped: the running one already rebuilds the
  // level from the current progression.
  void ReloadLevel();
  bool CanReload() const;
  void ClearCubes();
  void SaveState();

  bool IsGameStarted() const override { return _isGameStarted; }
  // A run is going and has not ended: what the pause button and the hazards
  // ask before they act.
  bool IsRunInProgress() const override { return _isGameStarted && !GameFinished(); }
  void SetIsGameStarted(bool value) { _isGameStarted = value; }
  bool IsGamePause() const override { return _isGamePause; }
  bool GameFinished() const override { return _gameLose || _gameWin; }
  bool IsLost() const override { return _gameLose; }
  bool IsWon() const { return _gameWin; }
  bool FirstStage() const;
  bool LastStage() const;
  bool IsReloading() const { return _reloading; }
  Engine::Transform* CubesParent() const override { return _cubesParent.Get(); }
  Level* CurrentLevel() const;

  static void Reflect(Engine::ClassBuilder<GameController>& b);

 private:
  void EndLost(bool exited);
  Engine::Sequence WaitAndStart();
  void StartReload(float holdSeconds);
  Engine::Sequence ReloadLevelSequence(float holdSeconds);

  Engine::Ref<Level> _level;
  float _gameStartTime = 0;
  bool _isGameStarted = false;
  bool _isGamePause = false;
  unsigned _pauseHolds = 0;
  bool _gameLose = false;
  bool _gameWin = false;
  bool _reloading = false;
};

}  // namespace Game
