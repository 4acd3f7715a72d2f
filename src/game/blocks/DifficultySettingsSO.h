#pragma once
// Difficulty tuning (a configuration asset): base hit points of a block, the
// number of stages per level, the growth per stage and per player level, and
// a share for the first player level, the one played without upgrades.
#include "engine/Reflection.h"
#include "engine/Resource.h"

namespace Game {

class DifficultySettingsSO : public Engine::ConfigAsset {
 public:
  // The game's difficulty asset (the scene's Difficulty uses it); the level
  // templates' check of their boss sets reads its stage count.
  static constexpr const char* kAssetName = "DifficultySettings";
  // The weakest share of the base hit points any block gets: a boss's 0.75
  // times the low end of the random 0.95 to 1.05 (colour multiplier 1). The
  // load check keeps that above half a hit point: at or below it a block
  // rounds to 0 hit points, cannot be destroyed, and still ends the run.
  static constexpr float kWeakestShare = 0.75f * 0.95f;
  static constexpr float kLeastHitPoints = 0.5f;

  float BlockBaseHP() const { return _blockBaseHP; }
  int LevelStages() const { return _levelStages; }
  float StageDiffMult() const { return _stageDiffMult; }
  float LevelDiffMult() const { return _levelDiffMult; }
  float FirstLevelMult() const { return _firstLevelMult; }

  // Rejects values that would make blocks of half a hit point or less
  // anywhere in the game: a base too low (with the first level's share), or
  // a growth factor below 1 (hit points would shrink with every stage or
  // level, without end); the first level's share is above 0 and at most 1.
  void OnLoaded() override;

  static void Reflect(Engine::ClassBuilder<DifficultySettingsSO>& b) {
    b.Field("_blockBaseHP", &DifficultySettingsSO::_blockBaseHP)
        .Field("_levelStages", &DifficultySettingsSO::_levelStages)
        .Field("_stageDiffMult", &DifficultySettingsSO::_stageDiffMult)
        .Field("_levelDiffMult", &DifficultySettingsSO::_levelDiffMult)
        .Field("_firstLevelMult", &DifficultySettingsSO::_firstLevelMult);
  }

  float _blockBaseHP = 10;
  int _levelStages = 3;
  float _stageDiffMult = 1.5f;
  float _levelDiffMult = 2;
  float _firstLevelMult = 1;  // hit points of player level 1 (level 0) times this
};

}  // namespace Game
