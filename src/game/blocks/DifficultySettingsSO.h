#pragma once
// Difficulty tuning (a configuration asset): base hit points of a block, the
// number of stages per level, and the growth per stage and per player level.
#include "engine/Reflection.h"
#include "engine/Resource.h"

namespace Game {

class DifficultySettingsSO : public Engine::ConfigAsset {
 public:
  float BlockBaseHP() const { return _blockBaseHP; }
  int LevelStages() const { return _levelStages; }
  float StageDiffMult() const { return _stageDiffMult; }
  float LevelDiffMult() const { return _levelDiffMult; }

  void OnLoaded() override;

  static void Reflect(Engine::ClassBuilder<DifficultySettingsSO>& b) {
    b.Field("_blockBaseHP", &DifficultySettingsSO::_blockBaseHP)
        .Field("_levelStages", &DifficultySettingsSO::_levelStages)
        .Field("_stageDiffMult", &DifficultySettingsSO::_stageDiffMult)
        .Field("_levelDiffMult", &DifficultySettingsSO::_levelDiffMult);
  }

  float _blockBaseHP = 10;
  int _levelStages = 3;
  float _stageDiffMult = 1.5f;
  float _levelDiffMult = 2;
};

}  // namespace Game
