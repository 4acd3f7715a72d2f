#pragma once
// Turns the player's place in the game (player level, stage, progress along
// the track) into one multiplier of block hit points. One lives in the scene
// and registers itself as Controllers::Difficulty when created.
#include "core/IStages.h"
#include "engine/Component.h"
#include "engine/Random.h"
#include "engine/Reflection.h"
#include "game/blocks/DifficultySettingsSO.h"

namespace Game {

class Difficulty : public Engine::Component, public BaseCore::IStages {
 public:
  void Awake() override;

  const DifficultySettingsSO* Settings() const { return _settings; }
  int LevelStages() const override { return _settings ? _settings->LevelStages() : 1; }
  // LevelDiffMult^level x StageDiffMult^(stage + progress), in single
  // precision: the end of a stage equals the start of the next.
  float GetTotalMult(int level, int stage, float progress) const;
  Engine::Rng& Random() { return _random; }

  static void Reflect(Engine::ClassBuilder<Difficulty>& b) { b.Field("_settings", &Difficulty::_settings); }

  DifficultySettingsSO* _settings = nullptr;

 private:
  Engine::Rng _random;
};

}  // namespace Game
