#pragma once
// One colour class of blocks (a configuration asset, one per ColorBlockType):
// how likely the class is along the track on each stage, how much tougher its
// blocks are, and the two colours its blocks pass through as they lose hit
// points (full, spent). Read by the block factory and, through it, by the
// blocks; nothing writes it at run time.
#include <vector>

#include "core/ColorBlockType.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/Resource.h"

namespace Game {

// The weight of a class at the start, the middle and the end of the track.
struct ProbsSet {
  float StartProb = 0;
  float MidProb = 0;
  float EndProb = 0;

  static void Reflect(Engine::ClassBuilder<ProbsSet>& b) {
    b.Field("StartProb", &ProbsSet::StartProb)
        .Field("MidProb", &ProbsSet::MidProb)
        .Field("EndProb", &ProbsSet::EndProb);
  }
};

class ColorBlockPresetSO : public Engine::ConfigAsset {
 public:
  BaseCore::ColorBlockType ColorType() const { return _colorType; }
  float Multiplier() const { return _multiplier; }
  const std::vector<Engine::Color>& Colors() const { return _colors; }
  const std::vector<ProbsSet>& ProbsSets() const { return _probsSets; }

  // The class's weight at `progress` (0 to 1) on the player's current stage:
  // linear from StartProb to MidProb over the first half of the track, then
  // to EndProb. Stages past the last curve use the last one (the factory
  // checks at start-up that every reachable stage has its own).
  float GetProb(float progress) const;
  // The same for an explicit stage (tests, tools).
  float GetProb(float progress, int stage) const;

  // Rejects a preset the blocks cannot use: fewer than two colours, no
  // chance curve, a negative or non-finite weight, a multiplier not above 0.
  void OnLoaded() override;

  static void Reflect(Engine::ClassBuilder<ColorBlockPresetSO>& b) {
    b.Field("_colorType", &ColorBlockPresetSO::_colorType)
        .Field("_multiplier", &ColorBlockPresetSO::_multiplier)
        .Field("_probsSets", &ColorBlockPresetSO::_probsSets)
        .Field("_colors", &ColorBlockPresetSO::_colors);
  }

  BaseCore::ColorBlockType _colorType = BaseCore::ColorBlockType::GREEEN;
  float _multiplier = 1;
  std::vector<ProbsSet> _probsSets;
  std::vector<Engine::Color> _colors;
};

}  // namespace Game
