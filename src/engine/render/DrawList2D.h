#pragma once
// The frame's screen-space draw list, filled by Draw2D and the screen-text
// helpers and drawn by the renderer after the 3D scene. Engine-internal.
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace Engine {

class Texture;

struct Vertex2D {
  Vec2 position;  // pixels, origin bottom-left
  Vec2 uv;
  Vec4 color;
};

// Consecutive quads with one texture and one clip rectangle.
struct Batch2D {
  const Texture* texture;  // null: plain colour
  bool alphaTexture;       // font atlas: the texture's alpha is the coverage
  Vec4 scissor;            // x, y, w, h; w < 0 means no clipping
  uint32_t firstQuad, quadCount;
};

class DrawList2D {
 public:
  static DrawList2D& Get();

  void AddQuad(const Vec2 corners[4], const Vec2 uvs[4], const Vec4& color, const Texture* tex, bool alphaTexture);
  // Quads recorded earlier (4 vertices each), all with one texture: a label
  // replays its cached glyphs this way.
  void AddQuads(const Vertex2D* vertices, size_t quads, const Texture* tex, bool alphaTexture);
  void PushScissor(const Vec4& rect);
  void PopScissor();
  // Called by the renderer once the frame is drawn (and at the end of every
  // frame when there is no renderer).
  void Clear();

  const std::vector<Vertex2D>& vertices() const { return _vertices; }  // 4 per quad
  const std::vector<Batch2D>& batches() const { return _batches; }
  size_t quadCount() const { return _vertices.size() / 4; }

 private:
  std::vector<Vertex2D> _vertices;
  std::vector<Batch2D> _batches;
  std::vector<Vec4> _scissors;
};

}  // namespace Engine
