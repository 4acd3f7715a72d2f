#include "ui/SteerHint.h"

#include <algorithm>
#include <cmath>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/GameSettings.h"
#include "core/MyInput.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "game/play/GameController.h"

CD_REGISTER_COMPONENT(SteerHint);

void SteerHint::Reflect(Engine::ClassBuilder<SteerHint>& b) {
  b.Field("_visual", &SteerHint::_visual)
      .Field("_group", &SteerHint::_group)
      .Field("_hand", &SteerHint::_hand)
      .Field("_sweep", &SteerHint::_sweep)
      .Field("_period", &SteerHint::_period)
      .Field("_maxSeconds", &SteerHint::_maxSeconds)
      .Field("_dragToDismiss", &SteerHint::_dragToDismiss);
}

void SteerHint::OnEnable() {
  const BaseCore::GameSettings* game = BaseCore::App::GameSettings();
  const bool due = game && !game->IsTutorialCompleted;
  _state = due ? State::Showing : State::Hidden;
  _time = _leave = _dragged = _alpha = 0;
  if (Engine::GameObject* visual = _visual.Get()) visual->SetActive(due);
  SetAlpha(0);
}

void SteerHint::OnDisable() {
  _state = State::Hidden;
  if (Engine::GameObject* visual = _visual.Get()) visual->SetActive(false);
}

void SteerHint::Dragged(float dx) {
  if (_state != State::Showing) return;
  _dragged += std::fabs(dx);
  if (_dragged < _dragToDismiss) return;
  // The player has steered: the hint has done its job for good.
  if (BaseCore::GameSettings* game = BaseCore::App::GameSettings()) game->IsTutorialCompleted = true;
  _state = State::Leaving;
}

void SteerHint::SetAlpha(float a) {
  if (Engine::CanvasGroup* group = _group.Get()) group->alpha = a;
}

void SteerHint::Update() {
  if (_state == State::Hidden) return;
  // A paused run (the pause pop-up, the power-up choice) is no moment to
  // steer: the hint steps aside until play goes on, where it left off.
  const ::Game::GameController* game = BaseCore::Controllers::Game.Get();
  if (Engine::Time::timeScale() == 0 || (game && game->IsGamePause())) {
    SetAlpha(0);
    return;
  }
  // Game time: the hint holds still while the game is paused.
  const float dt = Engine::Time::deltaTime();
  _time += dt;
  if (const BaseCore::MyInput* input = BaseCore::Controllers::MyInput.Get(); input && dt > 0)
    Dragged(input->PixelOffset().x);
  if (Engine::Transform* hand = _hand.Get()) {
    const float phase = _period > 0 ? _time / _period : 0;
    hand->SetLocalPosition(Engine::Vec3(_sweep * std::sin(6.2831853f * phase), 0, 0));
  }
  if (_state == State::Showing && _time >= _maxSeconds) _state = State::Leaving;
  if (_state == State::Showing) {
    _alpha = std::min(1.0f, _time / 0.35f);
    SetAlpha(_alpha);
    return;
  }
  // Fades from wherever the fade-in had got to.
  _leave += dt;
  const float a = _alpha - _leave / 0.3f;
  SetAlpha(std::max(0.0f, a));
  if (a <= 0) {
    _state = State::Hidden;
    if (Engine::GameObject* visual = _visual.Get()) visual->SetActive(false);
  }
}
