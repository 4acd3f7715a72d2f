#pragma once
// Difficulty tuning (a configuration asset): base hit points of a block, the
// number of stages per level, and the growth per stage and per player level.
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

  // Rejects values that would make blocks of half a hit point or less
  // anywhere in the game: a base too low, or a growth factor below 1 (hit
  // points would shrink with every stage or level, without end).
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
