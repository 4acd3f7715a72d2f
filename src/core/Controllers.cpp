/*
 * Empties the registry slot by slot; a slot added to the struct needs its own line here, or it
 * carries over between tests.
 */
#include "core/Controllers.h"

namespace BaseCore {

void Controllers::ResetForTests() {
  Camera.Reset();
  MyInput.Reset();
  Game.Reset();
  Level.Reset();
  Player.Reset();
  Bullets.Reset();
  BoostManager.Reset();
  SelectPowerUp.Reset();
  Difficulty.Reset();
  BlockFactory.Reset();
  Data.Reset();
  MainCanvas.Reset();
  VibrationProvider.Reset();
  SoundProvider.Reset();
  AnalyticSender.Reset();
  AdsErrorScreen.Reset();
  FadeScreen.Reset();
}

}  // namespace BaseCore
