/*
 * Checks the difficulty tuning as it loads and turns level, stage and progress into one hit point
 * multiplier. The load check throws on the first bad value, so GetTotalMult does its arithmetic
 * without testing the factors again.
 */
#include "game/blocks/Difficulty.h"

#include <cmath>
#include <string>
#include <utility>

#include "core/Controllers.h"
#include "engine/DataError.h"

namespace Game {

CD_REGISTER_COMPONENT(Difficulty);
CD_REGISTER_ASSET(DifficultySettingsSO);

void DifficultySettingsSO::OnLoaded() {
  auto reject = [](const std::string& field, const std::string& problem) {
    throw Engine::DataError("", "", field, problem);
  };
  // The player state compares the stage with LevelStages - 1: fewer than one
  // stage would never end a level.
  if (_levelStages < 1) reject("_levelStages", "must be at least 1, is " + std::to_string(_levelStages));
  // Half a hit point itself rounds to 0 (halves go to the even neighbour).
  if (!(_firstLevelMult > 0 && _firstLevelMult <= 1))
    reject("_firstLevelMult", "must be above 0 and at most 1 (a share of the first level's hit points), is " +
                                  std::to_string(_firstLevelMult));
  // The comparison is negated so that NaN fails too; infinity would pass it, hence the isfinite
  // test. With a base of 10 and a first-level share of 0.05, 10 x 0.05 x 0.7125 is about 0.36,
  // which is rejected.
  if (!(_blockBaseHP * _firstLevelMult * kWeakestShare > kLeastHitPoints) || !std::isfinite(_blockBaseHP))
    reject("_blockBaseHP", "must be above " + std::to_string(kLeastHitPoints / kWeakestShare) +
                               " (the weakest block, a boss's, gets 0.75 x 0.95 of it and needs more than half a "
                               "hit point), is " +
                               std::to_string(_blockBaseHP));
  for (auto [field, value] : {std::pair{"_stageDiffMult", _stageDiffMult}, {"_levelDiffMult", _levelDiffMult}})
    if (!(value >= 1) || !std::isfinite(value))
      reject(field, std::string("must be 1 or more (below 1 hit points shrink with every step, down to blocks that "
                                "cannot be destroyed), is ") +
                        std::to_string(value));
}

void Difficulty::Awake() {
  _random.Seed(Engine::Random::MakeSeed());
  BaseCore::Controllers::Difficulty = this;
}

float Difficulty::GetTotalMult(int level, int stage, float progress) const {
  // Without settings the multiplier is neutral.
  if (!_settings) return 1.0f;
  // Levels count from 0, so the share touches the first level alone.
  const float first = level == 0 ? _settings->FirstLevelMult() : 1.0f;
  // Progress adds to the exponent, so growth is smooth within a stage. With the default factors,
  // level 1, stage 1, progress 0.5 gives 2 x 1.5^1.5, about 3.67.
  return first * std::pow(_settings->LevelDiffMult(), static_cast<float>(level)) *
         std::pow(_settings->StageDiffMult(), static_cast<float>(stage) + progress);
}

}  // namespace Game
