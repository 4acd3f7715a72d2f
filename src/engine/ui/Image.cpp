/*
 * Draws a picture as textured quads and keeps them for reuse. Draw gathers the inputs of the cut
 * into a key; when it equals the last one, the stored quads go straight to the shared draw list.
 * Otherwise Cut appends fresh quads to that list, handing partial radial fills to DrawRadial, and
 * Draw copies them back into _quads. An input that affects the cut must therefore be part of
 * CutKey, or stale quads are shown.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/Reflection.h"
#include "engine/render/Draw2D.h"

namespace Engine {

CD_REGISTER_COMPONENT(Image);

const EnumInfo& DescribeEnum(FillMethod) {
  static const EnumInfo info = MakeEnumInfo("FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
  return info;
}

// tint is not registered, as it is run-time state written by the button.
void Graphic::Reflect(ClassBuilder<Graphic>& b) {
  b.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

void Image::Reflect(ClassBuilder<Image>& b) {
  b.Base<Graphic>()
      .Field("sprite", &Image::sprite, Engine::kMayBeEmpty)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillMethod", &Image::fillMethod)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("borderScale", &Image::borderScale);
}

void Image::Draw(const RectFrame& frame, float groupAlpha) {
  const Color c = DrawColor(groupAlpha);
  if (c.a <= 0 || Clamp01(fillAmount) <= 0) return;
  const Texture* tex = sprite ? sprite->texture : nullptr;
  // The sprite's texture, rect and border are held by value beside its pointer, so a sprite edited
  // in place also causes a new cut.
  const CutKey key{frame.matrix,
                   frame.size,
                   c,
                   fillAmount,
                   borderScale,
                   static_cast<int>(fillMethod),
                   preserveAspect,
                   sprite,
                   tex,
                   sprite ? sprite->rect : Vec4(0.0f),
                   sprite ? sprite->border : Vec4(0.0f)};
  DrawList2D& list = DrawList2D::Get();
  if (_cached && key == _key) {
    list.AddQuads(_quads.data(), _quads.size() / 4, tex, false);
    return;
  }
  ++s_cuts;
  // The list already holds other elements' vertices, so the start of this picture's own is
  // remembered, as an index because the list may reallocate while it grows.
  const size_t first = list.vertices().size();
  Cut(frame, c);
  // Kept for the next frames; assign reuses the buffer once it is big enough.
  _quads.assign(list.vertices().begin() + static_cast<std::ptrdiff_t>(first), list.vertices().end());
  _key = key;
  _cached = true;
}

void Image::Cut(const RectFrame& frame, const Color& c) {
  float fill = Clamp01(fillAmount);
  Vec2 origin(0.0f), size = frame.size;
  const Texture* tex = sprite ? sprite->texture : nullptr;
  if (preserveAspect && sprite && sprite->rect.z > 0 && sprite->rect.w > 0 && size.x > 0 && size.y > 0) {
    float aspect = sprite->rect.z / sprite->rect.w;
    // The side that is too long gives way: a square sprite in a 200 x 100 rectangle has aspect 1,
    // and 200 / 100 > 1, so it becomes 100 x 100 with origin (50, 0).
    Vec2 fitted = size.x / size.y > aspect ? Vec2(size.y * aspect, size.y) : Vec2(size.x, size.x / aspect);
    origin = (size - fitted) * 0.5f;
    size = fitted;
  }
  Vec2 uv0 = sprite ? sprite->uvMin() : Vec2(0.0f), uv1 = sprite ? sprite->uvMax() : Vec2(1.0f);
  // A full radial fill falls through to the code below and so keeps its 9-slice; a partial one
  // ignores the border.
  if (fillMethod == FillMethod::Radial360 && fill < 1) {
    DrawRadial(frame, origin, size, uv0, uv1, c, fill);
    return;
  }

  // Cells of a 9-slice (or the single cell of a plain picture) in local
  // units, with their texture coordinates.
  float xs[4] = {0, size.x, size.x, size.x}, ys[4] = {0, size.y, size.y, size.y};
  float us[4] = {uv0.x, uv1.x, uv1.x, uv1.x}, vs[4] = {uv0.y, uv1.y, uv1.y, uv1.y};
  int cells = 1;
  if (sprite && tex && sprite->hasBorder()) {
    cells = 3;
    float l = sprite->border.x * borderScale, b = sprite->border.y * borderScale;
    float r = sprite->border.z * borderScale, t = sprite->border.w * borderScale;
    // Borders that do not fit shrink together.
    float sx = l + r > size.x && l + r > 0 ? size.x / (l + r) : 1.0f;
    float sy = b + t > size.y && b + t > 0 ? size.y / (b + t) : 1.0f;
    // Borders of 30 left and right in a width of 40 give sx = 2/3, so xs becomes 0, 20, 20, 40 and
    // the middle column has no width left.
    xs[1] = l * sx, xs[2] = size.x - r * sx, xs[3] = size.x;
    ys[1] = b * sy, ys[2] = size.y - t * sy, ys[3] = size.y;
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    // Texture coordinates use the unscaled border pixels: borderScale changes how large a border
    // is drawn, not which part of the texture it shows.
    us[1] = uv0.x + sprite->border.x / tw, us[2] = uv1.x - sprite->border.z / tw, us[3] = uv1.x;
    vs[1] = uv0.y + sprite->border.y / th, vs[2] = uv1.y - sprite->border.w / th, vs[3] = uv1.y;
  }
  // The cut is a position across the whole picture, not per cell, so a 9-sliced bar loses its far
  // cells first.
  float cutX = fillMethod == FillMethod::Horizontal ? size.x * fill : size.x;
  float cutY = fillMethod == FillMethod::Vertical ? size.y * fill : size.y;
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      float x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1];
      float u0 = us[i], u1 = us[i + 1], v0 = vs[j], v1 = vs[j + 1];
      // Skipping empty cells also keeps the divisions below away from zero.
      if (x1 <= x0 || y1 <= y0 || x0 >= cutX || y0 >= cutY) continue;
      // u1 has to be worked out before x1 is overwritten. For a cell from 20 to 80 with cutX 50,
      // u1 moves to halfway between u0 and the old u1, so the texture is cropped rather than
      // squeezed.
      if (x1 > cutX) u1 = u0 + (u1 - u0) * (cutX - x0) / (x1 - x0), x1 = cutX;
      if (y1 > cutY) v1 = v0 + (v1 - v0) * (cutY - y0) / (y1 - y0), y1 = cutY;
      const Vec2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      Vec2 corners[4];
      for (int k = 0; k < 4; ++k) corners[k] = Vec2(frame.matrix * glm::vec3(origin + local[k], 1.0f));
      const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
      Draw2D::Quad(corners, uvs, c, tex);
    }
}

// Expects fill above 0 and below 1, as Cut passes it. Each wedge runs from the centre to two
// points on the rectangle's rim.
void Image::DrawRadial(const RectFrame& frame, Vec2 origin, Vec2 size, Vec2 uv0, Vec2 uv1, const Color& c, float fill) {
  const Texture* tex = sprite ? sprite->texture : nullptr;
  Vec2 half = size * 0.5f;
  if (half.x <= 0 || half.y <= 0) return;
  // Between two of these angles (clockwise from the top: edge middles and
  // corners) the rim is one straight edge, so a fan of triangles is exact.
  float corner = std::atan2(half.x, half.y) * kRad2Deg;
  // corner is the angle from the top to the upper right corner: 45 for a square, about 63.4 when
  // half is (100, 50).
  const float stops[9] = {0, corner, 90, 180 - corner, 180, 180 + corner, 270, 360 - corner, 360};
  // Walks from the centre in the given direction to the nearer of the vertical and horizontal
  // edges; 1e30 stands in for an edge the ray runs parallel to. With half (100, 50), 90 degrees
  // gives tx = 100 and the point (200, 50).
  auto rim = [&](float degrees) {
    Vec2 d(std::sin(degrees * kDeg2Rad), std::cos(degrees * kDeg2Rad));
    float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return half + d * std::min(tx, ty);
  };
  auto toScreen = [&](Vec2 local) { return Vec2(frame.matrix * glm::vec3(origin + local, 1.0f)); };
  auto toUv = [&](Vec2 local) { return uv0 + (uv1 - uv0) * (local / size); };
  float end = fill * 360.0f;
  // For a square and fill 0.3, end is 108: the wedges are 0 to 45, 45 to 90 and 90 to 108, the
  // last one shortened by the min.
  for (int i = 0; i < 8 && stops[i] < end; ++i) {
    Vec2 a = rim(stops[i]), b = rim(std::min(stops[i + 1], end));
    // A triangle drawn as a quad with its last corner repeated.
    const Vec2 corners[4] = {toScreen(half), toScreen(a), toScreen(b), toScreen(b)};
    const Vec2 uvs[4] = {toUv(half), toUv(a), toUv(b), toUv(b)};
    Draw2D::Quad(corners, uvs, c, tex);
  }
}

}  // namespace Engine
