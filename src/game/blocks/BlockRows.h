#pragma once
// Rows of blocks placed by hand in a level template: the block factory makes
// them when the level starts (Start), as children of this object. Stands in
// for the block spawner on levels that place their blocks by hand.
//
// Pooled blocks must not die with the level: when this object is switched
// off (the level being destroyed at a reload) every block still under it goes
// back to the pool. A block that breaks or passes the destructor leaves by
// itself.
#include <vector>

#include "core/BlockType.h"
#include "engine/Component.h"
#include "engine/Reflection.h"

namespace Game {

// One row across the track at `Z` (local to the rows' object): a block at
// each `X`, hit points as at `Progress` (0 to 1) along the track.
struct BlockRow {
  float Z = 0;
  std::vector<float> X;
  float Progress = 0;
  BaseCore::BlockType Type = BaseCore::BlockType::Simple;

  static void Reflect(Engine::ClassBuilder<BlockRow>& b) {
    b.Field("Z", &BlockRow::Z).Field("X", &BlockRow::X).Field("Progress", &BlockRow::Progress).Field("Type", &BlockRow::Type);
  }
};

class BlockRows : public Engine::Component {
 public:
  std::vector<BlockRow> _rows;

  void Start() override;
  void OnDisable() override;

  static void Reflect(Engine::ClassBuilder<BlockRows>& b) { b.Field("_rows", &BlockRows::_rows); }
};

}  // namespace Game
