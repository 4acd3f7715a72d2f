/*
 * Carries the settings asset through start-up, play and live reload. Init compares the version in
 * the preferences with the packaged one, then either loads the stored switches or takes the
 * first-start path, and Load, Save and Reset hand the call to the sections in one fixed order. The
 * switch methods change fields in memory and raise an event, and the preferences follow at the
 * next Save. Around a live reload OnReloading has to run before OnReloaded, which writes the
 * remembered play state over the new values.
 */
#include "core/Settings.h"

#include <cmath>
#include <string>

#include "core/Const.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/IVibration.h"
#include "core/InfoDebug.h"
#include "core/PrefsBool.h"
#include "engine/DataError.h"
#include "engine/Prefs.h"

namespace BaseCore {

void Settings::Reflect(Engine::ClassBuilder<Settings>& b) {
  b.Field("NeedToResetOnStart", &Settings::NeedToResetOnStart)
      .Field("IsTestCode", &Settings::IsTestCode)
      .Field("System", &Settings::System)
      .Field("Vibrations", &Settings::Vibrations)
      .Field("Visual", &Settings::Visual)
      .Field("Logic", &Settings::Logic)
      .Field("Game", &Settings::Game)
      .Field("Camera", &Settings::Camera);
}
CD_REGISTER_ASSET(Settings);

void Settings::Init() {
  if (!NeedToResetOnStart && Version() == System.Version) {
    Load();
    return;
  }
  InfoDebug::Log("First start game", InfoDebug::ColorType::cyan);
  // Another build's preferences: the player level is about to start again.
  // A copy keeps it, so a level lost to a version change can be put back by hand.
  if (const std::string stored = Version(); !stored.empty() && stored != System.Version)
    Engine::Prefs::KeepCopy("was written by version " + stored + " and this is " + System.Version +
                            ", so the player's progress starts again");
  _isFirstStart = true;
  // The old version must stay in the store until here: written earlier, it would equal
  // System.Version in the comparison above and no copy would be kept.
  SetVersion(System.Version);
  Reset();
  Load();
}

// Camera takes no part here, nor in Save and Reset. A new section with stored values needs its
// call in all three.
void Settings::Load() {
  System.Load();
  Vibrations.Load();
  Visual.Load();
  Logic.Load();
  Game.Load();
}

void Settings::Save() {
  System.Save();
  Vibrations.Save();
  Visual.Save();
  Logic.Save();
  Game.Save();
}

void Settings::Reset() {
  System.Reset();
  Vibrations.Reset();
  Visual.Reset();
  Logic.Reset();
  Game.Reset();
}

// The fields in memory keep their values, so a later Save writes the switches back. The stored
// version goes too, so an Init that finds it absent keeps no copy.
void Settings::ClearPrefs() {
  Engine::Prefs::DeleteAll();
  InfoDebug::Log("Settings clear prefs", InfoDebug::ColorType::grey);
}

void Settings::OnLoaded() {
  auto check = [](const ::Game::PlayerSettings& p, const std::string& field) {
    // The comparison alone rejects 0, negative numbers and NaN; infinity passes it and is caught
    // by isfinite. A bad third entry is reported as Game._playerSettingsByLevels[2].speed.
    if (p.speed > 0 && std::isfinite(p.speed)) return;
    throw Engine::DataError("", "", field + ".speed",
                            "must be a positive number (the vehicle's forward speed), is " + std::to_string(p.speed));
  };
  check(Game._defaultPlayerSettings, "Game._defaultPlayerSettings");
  for (size_t i = 0; i < Game._playerSettingsByLevels.size(); ++i)
    check(Game._playerSettingsByLevels[i], "Game._playerSettingsByLevels[" + std::to_string(i) + "]");
}

void Settings::OnReloading() {
  // Filled by position, so the order must match the members of Kept; swapping two of the bools
  // would still compile.
  _kept = {System.IsMusic,         System.IsSounds,          System.IsVibra,
           System.IsRateUsWasMade, Game.IsTutorialCompleted, Game.Test};
}

void Settings::OnReloaded() {
  System.IsMusic = _kept.isMusic;
  System.IsSounds = _kept.isSounds;
  System.IsVibra = _kept.isVibra;
  System.IsRateUsWasMade = _kept.isRateUsWasMade;
  Game.IsTutorialCompleted = _kept.isTutorialCompleted;
  Game.Test = _kept.test;
}

std::string Settings::Version() const { return Engine::Prefs::GetString(Const::VERSION, ""); }
void Settings::SetVersion(const std::string& version) { Engine::Prefs::SetString(Const::VERSION, version); }

// --- SystemSettings

void SystemSettings::Reflect(Engine::ClassBuilder<SystemSettings>& b) {
  b.Field("Version", &SystemSettings::Version)
      .Field("TargetFrameRate", &SystemSettings::TargetFrameRate)
      .Field("VSyncCount", &SystemSettings::VSyncCount)
      .Field("IdleFrameRate", &SystemSettings::IdleFrameRate)
      .Field("NoSleep", &SystemSettings::NoSleep)
      .Field("IsDebug", &SystemSettings::IsDebug)
      .Field("IsMusic", &SystemSettings::IsMusic)
      .Field("IsSounds", &SystemSettings::IsSounds)
      .Field("IsVibra", &SystemSettings::IsVibra)
      .Field("IsReportAnalytics", &SystemSettings::IsReportAnalytics)
      .Field("IsRateUsWasMade", &SystemSettings::IsRateUsWasMade);
}

void SystemSettings::Load() {
  IsMusic = PrefsBool::Get(Const::PREFS_MUSIC, true);
  IsSounds = PrefsBool::Get(Const::PREFS_SOUNDS, true);
  IsVibra = PrefsBool::Get(Const::PREFS_VIBRA, true);
  IsRateUsWasMade = PrefsBool::Get(Const::PREFS_RATE_US_WAS_MADE, false);
}

void SystemSettings::Save() {
  PrefsBool::Set(Const::PREFS_MUSIC, IsMusic);
  PrefsBool::Set(Const::PREFS_SOUNDS, IsSounds);
  PrefsBool::Set(Const::PREFS_VIBRA, IsVibra);
  PrefsBool::Set(Const::PREFS_RATE_US_WAS_MADE, IsRateUsWasMade);
}

void SystemSettings::Reset() {
  IsMusic = true;
  IsSounds = true;
  IsVibra = true;
}

void SystemSettings::SwitchSounds() {
  // The new value comes from IsSounds alone, which brings the two flags back together: with music
  // on and sounds off, both end up on.
  const bool value = !IsSounds;
  IsSounds = value;
  IsMusic = value;
  Events::ToggleSoundChanged(value);
}

void SystemSettings::SwitchVibra() {
  // Flipped before the pop is requested, so the pattern is judged by the new state of the switch.
  IsVibra = !IsVibra;
  Events::ToggleVibraChanged(IsVibra);
  if (IVibration* vibration = Controllers::Vibration()) vibration->VibrateNow(VibrationType::Pop);
}

// --- GameSettings

// Without the key the steering hint has not been seen yet: every save point
// writes it, so only a new player's store lacks it.
void GameSettings::Load() { IsTutorialCompleted = PrefsBool::Get(Const::PREFS_TUTORIAL_COMPLETED, false); }
void GameSettings::Save() { PrefsBool::Set(Const::PREFS_TUTORIAL_COMPLETED, IsTutorialCompleted); }

const ::Game::PlayerSettings& GameSettings::GetPlayerSettingsByLevel(int level) const {
  // With three entries, levels 0 to 2 get their own and -1 or 3 gets the default. The result
  // refers into this object, so it must not be held across a change of the list.
  if (level >= 0 && level < static_cast<int>(_playerSettingsByLevels.size()))
    return _playerSettingsByLevels[static_cast<size_t>(level)];
  return _defaultPlayerSettings;
}

}  // namespace BaseCore
