/*
 * Compares a frame's 2D list with a kept copy and bounds the difference in one pixel rectangle.
 * Keep() must have stored the list of the picture now on screen, or the rectangle describes the
 * wrong change. Batches are compared first for changed drawing state, then all quads for changed
 * vertices.
 */
#include "engine/render/ShownList2D.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Draw2D.h"

namespace Engine {

namespace {
uint32_t VersionOf(const Texture* t) { return t ? t->version() : 0u; }

// Field by field: a NaN counts as changed, which only draws more.
bool SameQuad(const Vertex2D* a, const Vertex2D* b) {
  for (int k = 0; k < 4; ++k)
    if (!(a[k].position == b[k].position && a[k].uv == b[k].uv && a[k].color == b[k].color)) return false;
  return true;
}
}  // namespace

void ShownList2D::Keep(const DrawList2D& list) {
  _vertices.assign(list.vertices().begin(), list.vertices().end());
  _batches.assign(list.batches().begin(), list.batches().end());
  // Versions are stored as numbers because the texture itself can change later behind the same
  // pointer.
  _versions.resize(_batches.size());
  for (size_t i = 0; i < _batches.size(); ++i) _versions[i] = VersionOf(_batches[i].texture);
}

bool ShownList2D::ChangedRect(const DrawList2D& now, int w, int h, PixelRect& out) const {
  const std::vector<Vertex2D>& vertices = now.vertices();
  const std::vector<Batch2D>& batches = now.batches();
  if (vertices.size() != _vertices.size() || batches.size() != _batches.size()) return false;
  // Starts inside out, so x1 < x0 at the end means no quad was taken.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  auto take = [&](const Vertex2D* quad) {
    for (int k = 0; k < 4; ++k) {
      x0 = std::min(x0, quad[k].position.x), y0 = std::min(y0, quad[k].position.y);
      x1 = std::max(x1, quad[k].position.x), y1 = std::max(y1, quad[k].position.y);
    }
  };
  for (size_t i = 0; i < batches.size(); ++i) {
    const Batch2D& a = batches[i];
    const Batch2D& b = _batches[i];
    if (a.firstQuad != b.firstQuad || a.quadCount != b.quadCount) return false;
    if (a.texture == b.texture && a.alphaTexture == b.alphaTexture && a.scissor == b.scissor &&
        VersionOf(a.texture) == _versions[i])
      continue;
    // Batches count in quads of four vertices: quad 3 is vertices 12 to 15. Old and new places
    // both count, since the old one must be painted over.
    for (size_t q = a.firstQuad; q < a.firstQuad + a.quadCount; ++q) {
      take(&vertices[q * 4]);
      take(&_vertices[q * 4]);
    }
  }
  for (size_t v = 0; v + 3 < vertices.size(); v += 4) {
    if (SameQuad(&vertices[v], &_vertices[v])) continue;
    take(&vertices[v]);
    take(&_vertices[v]);
  }
  if (x1 < x0) return false;
  // Whole pixels and one more each way (filtering, rounding), on screen.
  const int left = std::max(0, static_cast<int>(std::floor(x0)) - 1);
  const int bottom = std::max(0, static_cast<int>(std::floor(y0)) - 1);
  const int right = std::min(w, static_cast<int>(std::ceil(x1)) + 1);
  const int top = std::min(h, static_cast<int>(std::ceil(y1)) + 1);
  // Edges at 10.2 and 20.5 give left 9, right 22 and a width of 13. A change wholly outside the
  // window leaves no area and returns false.
  out = {left, bottom, right - left, top - bottom};
  return out.w > 0 && out.h > 0;
}

}  // namespace Engine
