#pragma once
// What changed on a still screen between two frames of its 2D list: the
// renderer keeps the list its last shown picture was made with, and where
// the window can show part of a frame (platform/PartialPresent.h) it draws
// and shows only the rectangle where the new list differs. Engine-internal.
#include <cstdint>
#include <vector>

#include "engine/render/DrawList2D.h"

namespace Engine {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;  // pixels, origin bottom-left
};

class ShownList2D {
 public:
  void Keep(const DrawList2D& list);
  // The rectangle holding every quad that moved or changed, and every quad
  // of a batch drawn otherwise (another texture, its pixels changed, another
  // clip), at its old and its new place: whole pixels and one more around,
  // inside a w x h window. False when the lists are made up differently
  // (other quad or batch counts: drawn whole) or do not differ at all.
  bool ChangedRect(const DrawList2D& now, int w, int h, PixelRect& out) const;

 private:
  std::vector<Vertex2D> _vertices;
  std::vector<Batch2D> _batches;
  std::vector<uint32_t> _versions;  // each batch's texture version
};

}  // namespace Engine
