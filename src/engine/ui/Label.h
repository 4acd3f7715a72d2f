#pragma once
// A text label, plain or rich: the text may carry <color=#RRGGBB>,
// <color=name> and <b> tags with their closing tags (other text in angle
// brackets shows as written). fontSize is in canvas units; with bestFit the
// size shrinks (down to minFontSize) until the text fits its rectangle.
// SetText keeps its buffer, so a counter that changes every frame does not
// allocate once its longest text has been seen.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Draw2D.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/Graphic.h"

namespace Engine {

struct EnumInfo;
const EnumInfo& DescribeEnum(TextAlign);

class Label final : public Graphic {
 public:
  static void Reflect(ClassBuilder<Label>& b);
  // Room for a short text's glyphs from the start, so that the first frame a
  // panel shows allocates nothing; a longer text grows the cache by doubling.
  Label() {
    raycastTarget = false;
    _quads.reserve(4 * kGlyphsReserved);
  }

  Font* font = nullptr;  // null: the game font "Main"
  float fontSize = 48;
  TextAlign alignment = TextAlign::MiddleCenter;
  bool wrap = false;
  bool bold = false;
  bool bestFit = false;
  float minFontSize = 12;

  const std::string& text() const { return _text; }
  void SetText(std::string_view text) { _text.assign(text.data(), text.size()); }
  // Size the text takes at fontSize, in canvas units (unwrapped).
  Vec2 PreferredSize();
  // The size the text is drawn at in a rectangle of `rect` canvas units.
  float FittedFontSize(const Vec2& rect);

  // Lays the text out again only when the text, the rectangle, the colour or
  // a style field changed since the last frame; otherwise the glyph quads of
  // the last layout are submitted again.
  void Draw(const RectFrame& frame, float groupAlpha) override;
  // Layouts made by all labels (not taken from their caches); tests.
  static int64_t layoutsMade() { return s_layouts; }

 private:
  const Font* ResolveFont();
  std::string _text;
  bool _fontFailed = false;

  // What the cached quads were laid out from.
  struct LayoutKey {
    glm::mat3 matrix;
    Vec2 size;
    Color color;
    float fontSize, minFontSize;
    int alignment;
    bool wrap, bold, bestFit;
    const Font* font;
    bool operator==(const LayoutKey&) const = default;
  };
  LayoutKey _key{};
  bool _cached = false;
  std::string _cachedText;
  std::vector<Vertex2D> _quads;  // 4 per glyph quad
  static constexpr size_t kGlyphsReserved = 24;
  static inline int64_t s_layouts = 0;
};

}  // namespace Engine
