#pragma once
// Where the player stands: the level template played, the player level
// (completed levels) and the stage within the level. The configuration asset
// "PlayerState"; only the player level is stored ("PlayerLevel"), the stage
// and level id start at the packaged values every launch.
#include "engine/Reflection.h"
#include "engine/Resource.h"

namespace BaseCore {

class PlayerState : public Engine::ConfigAsset {
 public:
  int LevelID() const { return _levelID; }
  int PlayerLevel() const { return _playerLevel; }
  int PlayerStage() const { return _playerStage; }

  // Level, player level and stage back to 0, then saved.
  void Reset();
  void Save();
  // The stored player level (1 when absent), or Reset() when the asset says
  // to reset at start.
  void Load();
  void ResetStage() { _playerStage = 0; }
  // After a won stage: the next stage, or, after the level's last stage, the
  // next player level at stage 0 (saved, then OnNextLevel). The stage count is
  // the difficulty settings' LevelStages; `levelsCount` does not matter.
  void NextLevel(int levelsCount);

  // Live reload: the player's place is play state and stays as it is.
  void OnReloading() override {
    _kept[0] = _levelID;
    _kept[1] = _playerLevel;
    _kept[2] = _playerStage;
  }
  void OnReloaded() override {
    _levelID = _kept[0];
    _playerLevel = _kept[1];
    _playerStage = _kept[2];
  }

  static void Reflect(Engine::ClassBuilder<PlayerState>& b) {
    b.Field("_resetAtStart", &PlayerState::_resetAtStart)
        .Field("_levelID", &PlayerState::_levelID)
        .Field("_playerLevel", &PlayerState::_playerLevel)
        .Field("_playerStage", &PlayerState::_playerStage);
  }

  bool _resetAtStart = false;
  int _levelID = 0;
  int _playerLevel = 0;
  int _playerStage = 0;

 private:
  int _kept[3] = {};
};

}  // namespace BaseCore
