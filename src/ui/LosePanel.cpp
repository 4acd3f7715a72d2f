/*
 * Plays the lose sound and a failure haptic each time Show runs the panel's hook, and passes the
 * restart click to the game controller; an unregistered sound provider or controller just skips
 * its step.
 */
#include "ui/LosePanel.h"

#include "core/App.h"
#include "core/Controllers.h"
#include "engine/Haptics.h"
#include "engine/Transform.h"
#include "game/play/GameController.h"
#include "services/SoundProvider.h"

CD_REGISTER_COMPONENT(LosePanel);

void LosePanel::Reflect(Engine::ClassBuilder<LosePanel>& b) {
  b.Base<UI::Panel>().Method("Click_RestartLevel", &LosePanel::Click_RestartLevel);
}

void LosePanel::OnShowed() {
  if (SoundProvider* sound = BaseCore::Controllers::SoundProvider.Get()) sound->PlaySound2D(SoundClip::Lose, 0.9f);
  BaseCore::App::Vibrate(Engine::HapticKind::Failure);
}

void LosePanel::Click_RestartLevel() {
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->RestartLevel();
}
