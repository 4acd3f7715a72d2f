#pragma once
// One row of blocks across the track, made from a line template by the block
// spawner: its cells are the positions of its blocks. The spawner takes the
// line from the scene's pool, gives it the progress of the spawn point
// (SetProgress, which sets the colour chances and hit points of all its
// blocks) and runs SpawnBlocksSequence to its end: one pooled block per
// cell, one cell per frame. A line may be laid mirrored across the track at
// random (_mirror), so one template gives two layouts.
//
// Lines are pooled: Recycle hands every block still riding the line back to
// the pool, then the line itself (the spawner calls it for lines the vehicle
// has left behind and for all of them when the level goes away). Main thread.
#include <cstdint>
#include <vector>

#include "core/BlockLineType.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace Game {

class BlockLine : public Engine::Component {
 public:
  BaseCore::BlockLineType BlockLineType = BaseCore::BlockLineType::Line;
  std::vector<Engine::Ref<Engine::Transform>> _cells;  // in laying order
  bool _mirror = false;                                // laid mirrored (x -> -x in the line's space) half of the time

  void OnEnable() override;

  virtual void SetProgress(float progress);
  float CurrentProgress() const { return _currentProgress; }
  // One block per cell, a frame apart; the progress argument is not used
  // (the blocks take the line's own progress).
  virtual Engine::Sequence SpawnBlocksSequence(float progress);
  void SpawnBlocks(float progress);
  // Blocks back to the pool, then the line.
  virtual void Recycle();
  bool Mirrored() const { return _mirrored; }
  // Lays the line mirrored or not instead of as drawn (a line that cannot
  // be mirrored stays as it is). The spawner sets it before the blocks are
  // laid, where only one layout leaves a way past a hazard.
  void SetMirrored(bool mirrored) { _mirrored = _mirror && mirrored; }

  // Counters of the whole run of the program (--stats): lines laid, blocks
  // made by lines and conveyors.
  static inline int64_t LinesLaid = 0;
  static inline int64_t BlocksLaid = 0;

  static void Reflect(Engine::ClassBuilder<BlockLine>& b) {
    b.Field("BlockLineType", &BlockLine::BlockLineType)
        .Field("_cells", &BlockLine::_cells)
        .Field("_mirror", &BlockLine::_mirror);
  }

 protected:
  // Every block under `root` (riding it or one of its cells) back to the pool.
  void ReturnBlocksUnder(Engine::Transform* root);
  float _currentProgress = 0;
  bool _mirrored = false;
};

}  // namespace Game
