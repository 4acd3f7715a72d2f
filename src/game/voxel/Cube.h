#pragma once
#include "engine/Math.h"

// One cube of a voxel body: where it sits in its builder's local space (and,
// for counted blocks, its loop cell and order of creation). Cubes of a voxel
// model carry their palette colour; the others take the burst's colour.
class Cube {
 public:
  Engine::IVec3 CellPosition{0};
  Engine::Vec3 NeedLocalPosition{0.0f};
  int Index = 0;
  bool HasColor = false;
  Engine::Color Color;
};
