/*
 * Forwards three button presses to the game controller, which is looked up again at each press;
 * without one the press does nothing. No level state is kept here.
 */
#include "ui/UILevelSelection.h"

#include "core/Controllers.h"
#include "engine/Transform.h"
#include "game/play/GameController.h"

namespace Game::UI {

CD_REGISTER_COMPONENT(UILevelSelection);

void UILevelSelection::Reflect(Engine::ClassBuilder<UILevelSelection>& b) {
  b.Method("PressButtonLeft", &UILevelSelection::PressButtonLeft)
      .Method("PressButtonCenter", &UILevelSelection::PressButtonCenter)
      .Method("PressButtonRight", &UILevelSelection::PressButtonRight);
}

void UILevelSelection::PressButtonLeft() {
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->PrevLevel();
}

void UILevelSelection::PressButtonCenter() {
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->BaseLevel();
}

void UILevelSelection::PressButtonRight() {
  // The same call that follows a win on a stage other than the last one.
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->NextLevel();
}

}  // namespace Game::UI
