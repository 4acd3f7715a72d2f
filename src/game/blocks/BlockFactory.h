#pragma once
// Makes the blocks that block lines and conveyors put on the track: takes a
// copy of the block template from the scene's pool, places it, draws its
// colour class from the presets' chance curves (with a memory that makes
// long runs of one colour rarer) and gives it hit points from the difficulty
// formula. It also answers the blocks' questions about their class (the
// hit-point multiplier and the colour pair).
//
// One lives in the scene; it registers itself as Controllers::BlockFactory
// when created. The spawner clears the colour memory when a run's spawning
// starts (ClearEntropy). Main thread only.
#include <span>
#include <vector>

#include "core/BlockType.h"
#include "core/ColorBlockType.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "game/blocks/ColorBlockPresetSO.h"

namespace Engine {
class Transform;
}

namespace Game {

class Block3D;

class BlockFactory : public Engine::Component {
 public:
  // Entry i describes the colour class of value i (GREEEN, ORANGE, RED, PURPLE).
  std::vector<ColorBlockPresetSO*> _colorBlockPresets;
  Engine::TemplateRef _blockTemplate;
  // How much of its own weight an unchosen class collects per choice.
  float _entropyMult = 1;

  // Checks the presets against the colour classes and registers the factory.
  void Awake() override;
  // Checks that every preset has a chance curve for each stage the player can
  // reach (the difficulty settings' LevelStages), once every service exists.
  void Start() override;

  // A pooled block at `position` under `parent`, of `blockType`, with a
  // colour class drawn for `progress` (0 to 1 along the track) and hit
  // points of the difficulty formula at the player's level and stage.
  Block3D* SpawnBlock(const Engine::Vec3& position, BaseCore::BlockType blockType, float progress,
                      Engine::Transform* parent);
  // A copy of the block template, placed (no rotation), parented and active.
  Block3D* GetPooledBlock(const Engine::Vec3& position, Engine::Transform* parent);
  // Draws a class by the presets' weights at `progress` plus what each class
  // has collected; the chosen class, and every class impossible here, start
  // collecting again from 0.
  BaseCore::ColorBlockType GetBlockColor(float progress);
  float GetColorMult(BaseCore::ColorBlockType colorType) const;
  const std::vector<Engine::Color>& BlockColors(BaseCore::ColorBlockType colorType) const;
  // Weighted draw: walks the weights in order; 0 when nothing is drawn (all
  // weights 0, or the draw landed exactly on the total).
  static int Choose(std::span<const float> weights);
  void ClearEntropy();

  // The collected extra weight of each class (tests, the developer screens).
  const std::vector<float>& ProbAdd() const { return _probAdd; }

  static void Reflect(Engine::ClassBuilder<BlockFactory>& b) {
    b.Field("_colorBlockPresets", &BlockFactory::_colorBlockPresets)
        .Field("_blockTemplate", &BlockFactory::_blockTemplate)
        .Field("_entropyMult", &BlockFactory::_entropyMult);
  }

 private:
  const ColorBlockPresetSO* Preset(BaseCore::ColorBlockType colorType) const;

  std::vector<float> _probAdd;
  std::vector<float> _colorProbs;
};

}  // namespace Game
