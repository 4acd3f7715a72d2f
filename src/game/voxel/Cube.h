#pragma once
#include "engine/Math.h"

// One cube of a voxel body: where it sits in its builder's local space (and,
// for counted blocks, its loop cell and order of creation).
class Cube {
 public:
  Engine::IVec3 CellPosition{0};
  Engine::Vec3 NeedLocalPosition{0.0f};
  int Index = 0;
};
