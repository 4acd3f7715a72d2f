/*
 * Drops the win pop-up into place each time the panel is shown, and passes the next-level click on
 * to the game controller if there is one.
 */
#include "ui/WinPanel.h"

#include "core/Controllers.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "game/play/GameController.h"
#include "ui/ScreenSpan.h"

CD_REGISTER_COMPONENT(WinPanel);

void WinPanel::Reflect(Engine::ClassBuilder<WinPanel>& b) {
  b.Base<UI::Panel>().Field("_winPopup", &WinPanel::_winPopup).Method("Click_NextLevel", &WinPanel::Click_NextLevel);
}

void WinPanel::Click_NextLevel() {
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->NextLevel();
}

void WinPanel::OnShowed() {
  Engine::GameObject* popup = _winPopup.Get();
  if (!popup) return;
  Engine::Transform* t = popup->transform();
  // A drop still running from an earlier showing would fight over the same position.
  Engine::Tween::Kill(t);
  const float height = UI::ScreenHeightFor(popup);
  t->SetLocalPosition(Engine::Vec3(0, height, 0));
  // Relative to the start: with a height of 1920 the move runs from y 1920 by -1920 and ends at 0.
  Engine::Tween::LocalMove(t, Engine::Vec3(0, -height, 0), 0.3f)
      ->SetRelative()
      ->SetEase(Engine::Ease::OutBack)
      ->SetUpdate(true);
}
