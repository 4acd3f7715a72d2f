/*
 * Exposes the restart click to data on top of the base panel's reflection and forwards it to the
 * game controller, doing nothing when none is registered.
 */
#include "ui/LosePanel.h"

#include "core/Controllers.h"
#include "engine/Transform.h"
#include "game/play/GameController.h"

CD_REGISTER_COMPONENT(LosePanel);

void LosePanel::Reflect(Engine::ClassBuilder<LosePanel>& b) {
  b.Base<UI::Panel>().Method("Click_RestartLevel", &LosePanel::Click_RestartLevel);
}

void LosePanel::Click_RestartLevel() {
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->RestartLevel();
}
