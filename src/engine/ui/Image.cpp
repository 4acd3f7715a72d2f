#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/Reflection.h"
#include "engine/render/Draw2D.h"

namespace Engine {

CD_REGISTER_COMPONENT(Image);

const EnumInfo& DescribeEnum(FillMethod) {
  static const EnumInfo info = MakeEnumInfo("FillMethod", {{"Horizontal", 0}, {"Vertical", 1}});
  return info;
}

void Graphic::Reflect(ClassBuilder<Graphic>& b) {
  b.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

void Image::Reflect(ClassBuilder<Image>& b) {
  b.Base<Graphic>()
      .Field("sprite", &Image::sprite)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillMethod", &Image::fillMethod)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("borderScale", &Image::borderScale);
}

void Image::Draw(const RectFrame& frame, float groupAlpha) {
  Color c = DrawColor(groupAlpha);
  float fill = Clamp01(fillAmount);
  if (c.a <= 0 || fill <= 0) return;
  Vec2 origin(0.0f), size = frame.size;
  const Texture* tex = sprite ? sprite->texture : nullptr;
  if (preserveAspect && sprite && sprite->rect.z > 0 && sprite->rect.w > 0 && size.x > 0 && size.y > 0) {
    float aspect = sprite->rect.z / sprite->rect.w;
    Vec2 fitted = size.x / size.y > aspect ? Vec2(size.y * aspect, size.y) : Vec2(size.x, size.x / aspect);
    origin = (size - fitted) * 0.5f;
    size = fitted;
  }
  Vec2 uv0 = sprite ? sprite->uvMin() : Vec2(0.0f), uv1 = sprite ? sprite->uvMax() : Vec2(1.0f);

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
    xs[1] = l * sx, xs[2] = size.x - r * sx, xs[3] = size.x;
    ys[1] = b * sy, ys[2] = size.y - t * sy, ys[3] = size.y;
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    us[1] = uv0.x + sprite->border.x / tw, us[2] = uv1.x - sprite->border.z / tw, us[3] = uv1.x;
    vs[1] = uv0.y + sprite->border.y / th, vs[2] = uv1.y - sprite->border.w / th, vs[3] = uv1.y;
  }
  float cutX = fillMethod == FillMethod::Horizontal ? size.x * fill : size.x;
  float cutY = fillMethod == FillMethod::Vertical ? size.y * fill : size.y;
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      float x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1];
      float u0 = us[i], u1 = us[i + 1], v0 = vs[j], v1 = vs[j + 1];
      if (x1 <= x0 || y1 <= y0 || x0 >= cutX || y0 >= cutY) continue;
      if (x1 > cutX) u1 = u0 + (u1 - u0) * (cutX - x0) / (x1 - x0), x1 = cutX;
      if (y1 > cutY) v1 = v0 + (v1 - v0) * (cutY - y0) / (y1 - y0), y1 = cutY;
      const Vec2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      Vec2 corners[4];
      for (int k = 0; k < 4; ++k) corners[k] = Vec2(frame.matrix * glm::vec3(origin + local[k], 1.0f));
      const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
      Draw2D::Quad(corners, uvs, c, tex);
    }
}

}  // namespace Engine
