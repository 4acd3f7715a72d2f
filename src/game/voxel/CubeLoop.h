#pragma once
// The cells of one loop of a counted voxel block: the shell that grows a
// cube of edge n - 2 standing on y = 0 into one of edge n. Loops of sizes 1,
// 3 and 5 together fill the 5 x 5 x 5 block (x, z in -2..2, y in 0..4).
#include <vector>

#include "engine/Math.h"

class CubeLoop {
 public:
  // type 1: rings per layer, then two full layers on top (what every
  // builder uses); 0: layer by layer, row by row; 2: type 1 backwards.
  // Any other type is 0. Each loop is made once and kept (blocks are built
  // in play: copying a kept loop into a warm buffer allocates nothing).
  const std::vector<Engine::IVec3>& GetLoop(int size, int type) const;

  static std::vector<Engine::IVec3> CubePattern_0(int size);
  static std::vector<Engine::IVec3> CubePattern_1(int size);
  static std::vector<Engine::IVec3> CubePattern_2(int size);
};
