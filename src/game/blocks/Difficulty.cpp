#include "game/blocks/Difficulty.h"

#include <cmath>
#include <string>

#include "core/Controllers.h"
#include "engine/DataError.h"

namespace Game {

CD_REGISTER_COMPONENT(Difficulty);
CD_REGISTER_ASSET(DifficultySettingsSO);

void DifficultySettingsSO::OnLoaded() {
  // The player state compares the stage with LevelStages - 1: fewer than one
  // stage would never end a level.
  if (_levelStages < 1) throw Engine::DataError("_levelStages must be at least 1, got " + std::to_string(_levelStages));
}

void Difficulty::Awake() {
  _random.Seed(Engine::Random::MakeSeed());
  BaseCore::Controllers::Difficulty = this;
}

float Difficulty::GetTotalMult(int level, int stage, float progress) const {
  if (!_settings) return 1.0f;
  return std::pow(_settings->LevelDiffMult(), static_cast<float>(level)) *
         std::pow(_settings->StageDiffMult(), static_cast<float>(stage) + progress);
}

}  // namespace Game
