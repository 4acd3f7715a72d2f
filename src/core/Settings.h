#pragma once
// The settings asset ("Settings" in assets/config/): every tunable and
// user-switchable value of the game, in sections. Loaded once at start-up and
// published section by section through App; lives for the process.
#include <string>

#include "core/CameraSettings.h"
#include "core/GameSettings.h"
#include "core/LogicSettings.h"
#include "core/SystemSettings.h"
#include "core/VibrationSettings.h"
#include "core/VisualSettings.h"
#include "engine/Reflection.h"
#include "engine/Resource.h"

namespace BaseCore {

class Settings : public Engine::ConfigAsset {
 public:
  bool NeedToResetOnStart = false;  // forces the first-start path at every launch
  bool IsTestCode = true;           // designer flag; nothing reads it
  SystemSettings System;
  VibrationSettings Vibrations;
  VisualSettings Visual;
  LogicSettings Logic;
  GameSettings Game;
  CameraSettings Camera;

  // The version check, once at start-up: the same stored version loads the
  // stored switches; anything else is a first start (the version is stored,
  // the sections reset, then loaded, so stored switches survive).
  void Init();
  // Every section in the order system, vibration, visual, logic, game.
  void Load();
  void Save();
  // Resets every section; writes nothing.
  void Reset();
  // Deletes every preferences key, the player level too (developer tools).
  void ClearPrefs();

  bool IsFirstStart() const { return _isFirstStart; }
  // The version stored under "version" ("" when absent).
  std::string Version() const;
  void SetVersion(const std::string& version);

  // The designer values play cannot run with: a vehicle speed that is not a
  // positive number (the vehicle would never reach the finish, and the
  // power-up pacing divides by it).
  void OnLoaded() override;
  // Live reload of the designer values: the user's switches, the tutorial
  // flag and the developer test value are play state and stay as they are.
  void OnReloading() override;
  void OnReloaded() override;

  static void Reflect(Engine::ClassBuilder<Settings>& b);

 private:
  struct Kept {
    bool isMusic, isSounds, isVibra, isRateUsWasMade, isTutorialCompleted;
    int test;
  };
  bool _isFirstStart = false;
  Kept _kept{};
};

}  // namespace BaseCore
