#include "game/voxel/CubeLoop.h"

#include <algorithm>
#include <vector>

const std::vector<Engine::IVec3>& CubeLoop::GetLoop(int size, int type) const {
  if (type < 0 || type > 2) type = 0;
  // Sizes the blocks use are small; anything else is made on every call
  // into a slot of its own kind.
  constexpr int kKept = 16;
  static std::vector<Engine::IVec3> kept[3][kKept];
  static bool made[3][kKept] = {};
  static std::vector<Engine::IVec3> other;
  auto make = [&] {
    switch (type) {
      case 1: return CubePattern_1(size);
      case 2: return CubePattern_2(size);
      default: return CubePattern_0(size);
    }
  };
  if (size < 0 || size >= kKept) return other = make();
  if (!made[type][size]) {
    kept[type][size] = make();
    made[type][size] = true;
  }
  return kept[type][size];
}

namespace {
// 0, 1, -1, 2, -2, ..., e, -e
void CentreOut(int e, std::vector<int>& out) {
  out.clear();
  out.push_back(0);
  for (int k = 1; k <= e; ++k) out.push_back(k), out.push_back(-k);
}
}  // namespace

std::vector<Engine::IVec3> CubeLoop::CubePattern_1(int size) {
  std::vector<Engine::IVec3> cells;
  if (size <= 1) {
    cells.emplace_back(0, 0, 0);
    return cells;
  }
  const int e = (size - 1) / 2;
  std::vector<int> xs;
  CentreOut(e, xs);
  for (int y = 0; y <= size - 3; ++y) {
    for (int x : xs) cells.emplace_back(x, y, -e);  // front row
    for (int z = -e + 1; z <= e; ++z) {             // side columns
      cells.emplace_back(e, y, z);
      cells.emplace_back(-e, y, z);
    }
    if (size > 2) {  // back row, corners inwards, the centre once
      for (int k = e - 1; k >= 1; --k) cells.emplace_back(k, y, e), cells.emplace_back(-k, y, e);
      cells.emplace_back(0, y, e);
    }
  }
  for (int y = size - 2; y <= size - 1; ++y)
    for (int z = -e; z <= e; ++z)
      for (int x : xs) cells.emplace_back(x, y, z);
  return cells;
}

std::vector<Engine::IVec3> CubeLoop::CubePattern_0(int size) {
  // The same shell as type 1, visited plainly: bottom to top, row by row.
  std::vector<Engine::IVec3> cells = CubePattern_1(size);
  std::stable_sort(cells.begin(), cells.end(), [](const Engine::IVec3& a, const Engine::IVec3& b) {
    if (a.y != b.y) return a.y < b.y;
    if (a.z != b.z) return a.z < b.z;
    return a.x < b.x;
  });
  return cells;
}

std::vector<Engine::IVec3> CubeLoop::CubePattern_2(int size) {
  std::vector<Engine::IVec3> cells = CubePattern_1(size);
  // Backwards means that the top layer now comes first and the front row of the bottom layer last.
  std::reverse(cells.begin(), cells.end());
  return cells;
}
