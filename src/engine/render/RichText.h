#pragma once
// The rich-text subset the game writes: <color=#RRGGBB>, <color=#RRGGBBAA>,
// <color=name>, </color>, <b>, </b>. Anything else between angle brackets is
// shown as written. Used by screen text (Draw2D::Text) and world labels
// (TextLabel); layout reuses caller-owned buffers so relabelling every frame
// does not allocate once warm.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Draw2D.h"

namespace Engine {

// Parses "#RRGGBB", "#RRGGBBAA", "#RGB" or a colour name (red, green, blue,
// white, black, yellow, cyan, magenta, orange, grey/gray, clear).
bool ParseColor(std::string_view text, Color& out);

struct RichChar {
  uint32_t codepoint;
  Color color;
  bool bold;
};

// Walks the visible characters of a rich text with their colour and weight.
class RichTextReader {
 public:
  RichTextReader(std::string_view text, const Color& base, bool bold);
  bool Next(RichChar& out);

 private:
  bool TryTag();
  std::string_view _text;
  size_t _pos = 0;
  static constexpr int kMaxDepth = 8;
  Color _colors[kMaxDepth + 1];
  int _colorDepth = 0;
  int _boldDepth = 0;
};

// A glyph placed by LayoutText, in pixels relative to the top-left of the
// text block (y up, so glyphs sit below 0).
struct PlacedGlyph {
  Vec2 min, max;
  Vec2 uvMin, uvMax;
  Color color;
  bool bold;
  uint16_t line;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  std::vector<float> lineWidths;
  Vec2 size{0.0f};  // widest line, total height
  void Clear() {
    glyphs.clear();
    lineWidths.clear();
    size = Vec2(0.0f);
  }
};

// Lays the text out at style.size pixels; wraps at maxWidth when style.wrap
// and maxWidth > 0. Colours are multiplied by style.color.
void LayoutText(const Font& font, std::string_view richText, const TextStyle& style, float maxWidth, TextLayout& out);

// Offset to add to a layout's glyphs to align the block in the rectangle
// [rectMin, rectMax] (lines also shift by AlignLineOffset).
Vec2 AlignBlockOffset(const TextLayout& layout, TextAlign align, Vec2 rectMin, Vec2 rectMax);
float AlignLineOffset(const TextLayout& layout, TextAlign align, uint16_t line);

}  // namespace Engine
