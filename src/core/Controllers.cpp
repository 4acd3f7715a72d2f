/*
 * Gives lower layers their view of the registry: each accessor casts a slot's service to an
 * interface declared in this layer. The cast sits here because the header only forward-declares
 * the interfaces, and their headers are included here. Nothing is cached, so each call sees the
 * slot as it stands, and the result can be null.
 */
#include "core/Controllers.h"

#include "core/ICameraRig.h"
#include "core/IFade.h"
#include "core/IGameRun.h"
#include "core/ILevelProgress.h"
#include "core/IStages.h"
#include "core/IVehicle.h"
#include "core/IVibration.h"

namespace BaseCore {

IGameRun* Controllers::GameRun() { return As<IGameRun>(Game); }
ICameraRig* Controllers::CameraRig() { return As<ICameraRig>(Camera); }
ILevelProgress* Controllers::LevelProgress() { return As<ILevelProgress>(Level); }
IVehicle* Controllers::Vehicle() { return As<IVehicle>(Player); }
IStages* Controllers::Stages() { return As<IStages>(Difficulty); }
IFade* Controllers::Fade() { return As<IFade>(FadeScreen); }
IVibration* Controllers::Vibration() { return As<IVibration>(VibrationProvider); }

// Has to name each slot of the struct: one left out would carry its component from one test into
// the next.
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
