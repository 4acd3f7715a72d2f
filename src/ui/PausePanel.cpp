#include "ui/PausePanel.h"

#include "core/Controllers.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "game/play/GameController.h"
#include "ui/ScreenSpan.h"

CD_REGISTER_COMPONENT(PausePanel);

void PausePanel::Reflect(Engine::ClassBuilder<PausePanel>& b) {
  b.Base<UI::Panel>()
      .Field("_pauseBackGO", &PausePanel::_pauseBackGO)
      .Field("_pausePopupGO", &PausePanel::_pausePopupGO)
      .Method("PauseGame", &PausePanel::PauseGame)
      .Method("Continue", &PausePanel::Continue)
      .Method("ExitGame", &PausePanel::ExitGame);
}

void PausePanel::Awake() {
  if (!_pausePopupGO)
    Engine::Log::Warning("PausePanel on '" + gameObject()->Path() + "': _pausePopupGO is not set; pausing is off");
}

void PausePanel::OnDisable() {
  // The play panel goes with its run (a new level is being built): the
  // pop-up closes, and a slide that would have resumed or exited is dropped
  // with the run. The reload has already let go of the pause itself.
  if (Engine::GameObject* popup = _pausePopupGO.Get()) {
    Engine::Tween::Kill(popup->transform());
    popup->SetActive(false);
  }
  if (Engine::GameObject* back = _pauseBackGO.Get()) back->SetActive(false);
  if (Game::GameController* game = BaseCore::Controllers::Game.Get())
    game->ReleasePause(Game::GameController::PauseHolder::PauseMenu);
}

void PausePanel::OnApplicationPause(bool paused) {
  if (paused) SetPause(true, false);
}

bool PausePanel::Back() {
  Game::GameController* game = BaseCore::Controllers::Game.Get();
  if (!game) return false;
  if (game->IsPauseHeldBy(Game::GameController::PauseHolder::PauseMenu)) {
    Continue();
    return true;
  }
  // After a crash the play panel shows for a moment before the lose panel;
  // there is no run to pause then.
  if (!game->IsRunInProgress()) return false;
  PauseGame();
  return true;
}

void PausePanel::SetPause(bool pause, bool exitGame) {
  Game::GameController* game = BaseCore::Controllers::Game.Get();
  Engine::GameObject* popup = _pausePopupGO.Get();
  if (!game || !popup) return;
  // The pop-up's own hold is the pause state here: it may open over the
  // power-up choice, which holds the pause too.
  using Holder = Game::GameController::PauseHolder;
  if (pause == game->IsPauseHeldBy(Holder::PauseMenu)) return;
  if (pause && !game->IsRunInProgress()) return;
  Engine::Transform* t = popup->transform();
  // A second request during a slide (continue during the slide-in) is ignored.
  if (Engine::Tween::IsTweening(t)) return;
  const float width = UI::ScreenWidthFor(popup);
  if (pause) {
    game->HoldPause(Holder::PauseMenu);
    if (Engine::GameObject* back = _pauseBackGO.Get()) back->SetActive(true);
    Engine::Tween::Kill(t);
    t->SetLocalPosition(Engine::Vec3(-width, 0, 0));
    popup->SetActive(true);
    Engine::Tween::LocalMove(t, Engine::Vec3(width, 0, 0), 0.3f)
        ->SetRelative()
        ->SetEase(Engine::Ease::OutBack)
        ->SetUpdate(true);
    return;
  }
  Engine::Tween::Kill(t);
  // The pop-up leaves to the right and stays active off screen; play resumes
  // only once it has left.
  Engine::Tween::LocalMove(t, Engine::Vec3(width, 0, 0), 0.3f)
      ->SetRelative()
      ->SetEase(Engine::Ease::InBack)
      ->SetUpdate(true)
      ->OnComplete([this, exitGame] {
        if (Engine::GameObject* back = _pauseBackGO.Get()) back->SetActive(false);
        Game::GameController* controller = BaseCore::Controllers::Game.Get();
        if (!controller) {
          Engine::Time::SetTimeScale(1);
          return;
        }
        // Back to play, or back to the power-up choice if it is open
        // (its hold keeps the clock stopped).
        controller->ReleasePause(Holder::PauseMenu);
        if (exitGame) {
          controller->GameExit();
          controller->RestartLevel();
        }
      });
}
