/*
 * Flips a panel and hands its new state to the game controller as the pause flag. Without a panel
 * the click does nothing; without a controller the panel still flips but the pause flag is left
 * alone.
 */
#include "ui/UIDeveloperButton.h"

#include "core/Controllers.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "game/play/GameController.h"

namespace Game::UI {

CD_REGISTER_COMPONENT(UIDeveloperButton);

void UIDeveloperButton::Reflect(Engine::ClassBuilder<UIDeveloperButton>& b) {
  b.Field("_panel", &UIDeveloperButton::_panel).Method("ClickButton", &UIDeveloperButton::ClickButton);
}

void UIDeveloperButton::ClickButton() {
  Engine::GameObject* panel = _panel.Get();
  if (!panel) return;
  panel->SetActive(!panel->activeSelf());
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->SetGamePause(panel->activeSelf());
}

}  // namespace Game::UI
