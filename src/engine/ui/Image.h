#pragma once
#include <cstdint>
#include <vector>
// A picture: a sprite (or a plain colour when it has none) stretched over the
// element's rectangle. Sprites with a border draw 9-sliced: the corners keep
// their size (border pixels x borderScale, in canvas units) while the middle
// stretches. fillAmount (0..1) cuts the picture for bars and progress fills:
// from the left, from the bottom, or (Radial360, plain pictures) clockwise
// from the top like a clock hand.
#include "engine/render/Draw2D.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Sprite;
struct EnumInfo;

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
const EnumInfo& DescribeEnum(FillMethod);

class Image final : public Graphic {
 public:
  static void Reflect(ClassBuilder<Image>& b);
  // Room for a 9-sliced picture (nine quads) from the start, so that the
  // first frame a panel shows allocates nothing.
  Image() { _quads.reserve(kMostVertices); }

  Sprite* sprite = nullptr;
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Keep the sprite's proportions inside the rectangle (centred).
  bool preserveAspect = false;
  float borderScale = 1;

  // Cuts its quads again only when the rectangle, the colour, the fill or
  // the sprite changed since the last frame; otherwise the last quads are
  // submitted again.
  void Draw(const RectFrame& frame, float groupAlpha) override;
  // Quads cut (not taken from the cache) by all pictures; tests.
  static int64_t cutsMade() { return s_cuts; }

 private:
  void Cut(const RectFrame& frame, const Color& c);
  struct CutKey {
    glm::mat3 matrix;
    Vec2 size;
    Color color;
    float fill, borderScale;
    int method;
    bool preserveAspect;
    const Sprite* sprite;
    const Texture* texture;
    Vec4 rect, border;
    bool operator==(const CutKey&) const = default;
  };
  CutKey _key{};
  bool _cached = false;
  std::vector<Vertex2D> _quads;
  static constexpr size_t kMostVertices = 9 * 4;  // a radial fill takes at most 8 quads
  static inline int64_t s_cuts = 0;
  void DrawRadial(const RectFrame& frame, Vec2 origin, Vec2 size, Vec2 uv0, Vec2 uv1, const Color& c, float fill);
};

}  // namespace Engine
