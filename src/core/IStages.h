#pragma once
// What the player state asks of the difficulty (game/blocks/Difficulty.h):
// the stages of a level. Reached through the registry:
// Controllers::Stages().
namespace BaseCore {

class IStages {
 public:
  virtual ~IStages() = default;
  // LevelStages of the difficulty settings; 1 without settings.
  virtual int LevelStages() const = 0;
};

}  // namespace BaseCore
