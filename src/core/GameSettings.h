#pragma once
#include <vector>

#include "core/ISettings.h"
#include "core/PlayerSettings.h"
#include "core/ShootSettings.h"
#include "engine/Reflection.h"

namespace BaseCore {

// The game section: the tutorial flag (stored as "Tutorial"), the vehicle's
// movement per level and the shot tuning.
class GameSettings : public ISettings {
 public:
  bool IsTutorialCompleted = false;
  int Test = 0;  // edited by the developer test screen (0..80)
  ::Game::PlayerSettings _defaultPlayerSettings;
  std::vector<::Game::PlayerSettings> _playerSettingsByLevels;
  ::Game::ShootSettings ShootSettings;

  void Save() override;
  void Load() override;
  void Reset() override { IsTutorialCompleted = false; }

  // The entry for `level`, or the default settings past the end of the list.
  const ::Game::PlayerSettings& GetPlayerSettingsByLevel(int level) const;

  static void Reflect(Engine::ClassBuilder<GameSettings>& b) {
    b.Field("IsTutorialCompleted", &GameSettings::IsTutorialCompleted)
        .Field("Test", &GameSettings::Test)
        .Field("_defaultPlayerSettings", &GameSettings::_defaultPlayerSettings)
        .Field("_playerSettingsByLevels", &GameSettings::_playerSettingsByLevels)
        .Field("ShootSettings", &GameSettings::ShootSettings);
  }
};

}  // namespace BaseCore
