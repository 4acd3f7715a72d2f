#pragma once
// The pause control of the play panel: the pause button stops game time
// (time scale 0, the game controller's pause flag) and slides the pop-up in
// from the left; continue and exit slide it out to the right and resume only
// when that slide ends (exit then ends the run and restarts the level).
// Slides take 0.3 s of real time; a request while the pop-up slides, or one
// that matches the current pause state, is ignored. Pausing needs a run in
// progress: once the run has ended (a crash, a win, an exit) there is
// nothing to pause, and an exit then would restart the level under the
// panel the end brings. Sending the application to the background pauses
// too; coming back does not resume. The pop-up may open over the power-up
// choice; continuing then returns to the choice, with the clock still
// stopped (see GameController::HoldPause). When the play panel goes (a new
// level is built) an open pop-up closes and lets go of its hold.
//
// Sits on an object that stays active while the play panel shows, so it
// receives OnApplicationPause. Buttons bind to PauseGame, Continue, ExitGame.
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "ui/Panel.h"

namespace Engine {
class GameObject;
}

class PausePanel : public UI::Panel {
 public:
  Engine::Ref<Engine::GameObject> _pauseBackGO;
  Engine::Ref<Engine::GameObject> _pausePopupGO;
  bool _isPaused = false;  // kept for the designer; the pause state is the game controller's

  void PauseGame() { SetPause(true, false); }
  void Continue() { SetPause(false, false); }
  void ExitGame() { SetPause(false, true); }
  void SetPause(bool pause, bool exitGame);
  // Back during a run: pauses, or continues when the pop-up is open; false
  // when no run is going (before the start, after the end).
  bool Back();

  void Awake() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;

  static void Reflect(Engine::ClassBuilder<PausePanel>& b);
};
