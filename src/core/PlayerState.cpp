/*
 * Moves the player through stages and levels, and keeps the player level in the preferences store.
 */
#include "core/PlayerState.h"

#include "core/Const.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/IStages.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

namespace BaseCore {

CD_REGISTER_ASSET(PlayerState);

void PlayerState::Reset() {
  _levelID = 0;
  _playerLevel = 0;
  _playerStage = 0;
  Save();
  Engine::Log::Info("reset player state");
}

void PlayerState::Save() { Engine::Prefs::SetInt(Const::PLAYER_LEVEL, _playerLevel); }

void PlayerState::Load() {
  if (_resetAtStart) {
    Reset();
    return;
  }
  _playerLevel = Engine::Prefs::GetInt(Const::PLAYER_LEVEL, 1);
}

void PlayerState::NextLevel(int /*levelsCount*/) {
  const IStages* difficulty = Controllers::Stages();
  const int stages = difficulty ? difficulty->LevelStages() : 1;
  // With 3 stages, wins at stages 0 and 1 only raise the stage; a win at stage 2 raises the level
  // and returns to stage 0.
  if (_playerStage == stages - 1) {
    _playerLevel += 1;
    _playerStage = 0;
  } else {
    _playerStage += 1;
  }
  Save();
  // Raised after the save, so handlers find the new level already stored.
  if (_playerStage == 0) Events::NextLevel();
}

}  // namespace BaseCore
