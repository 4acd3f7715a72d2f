#pragma once
// A picture: a sprite (or a plain colour when it has none) stretched over the
// element's rectangle. Sprites with a border draw 9-sliced: the corners keep
// their size (border pixels x borderScale, in canvas units) while the middle
// stretches. fillAmount (0..1) cuts the picture for bars and progress fills:
// from the left, from the bottom, or (Radial360, plain pictures) clockwise
// from the top like a clock hand.
#include "engine/ui/Graphic.h"

namespace Engine {

class Sprite;
struct EnumInfo;

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
const EnumInfo& DescribeEnum(FillMethod);

class Image final : public Graphic {
 public:
  static void Reflect(ClassBuilder<Image>& b);

  Sprite* sprite = nullptr;
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Keep the sprite's proportions inside the rectangle (centred).
  bool preserveAspect = false;
  float borderScale = 1;

  void Draw(const RectFrame& frame, float groupAlpha) override;

 private:
  void DrawRadial(const RectFrame& frame, Vec2 origin, Vec2 size, Vec2 uv0, Vec2 uv1, const Color& c, float fill);
};

}  // namespace Engine
