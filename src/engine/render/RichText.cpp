/*
 * Turns tagged UTF-8 text into positioned glyph quads. RichTextReader consumes the tags and yields
 * one visible character at a time with its colour and weight; LayoutText places those characters
 * along a pen, wraps them and measures the lines. The result has its top-left at the origin with y
 * up, so callers add AlignBlockOffset to all glyphs and AlignLineOffset to those of each line.
 * Malformed tags and bytes come out as visible characters instead of errors.
 */
#include "engine/render/RichText.h"

#include <cctype>

namespace Engine {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// One UTF-8 code point; invalid bytes read as '?' so bad text never stalls.
uint32_t DecodeUtf8(std::string_view s, size_t& pos) {
  // The caller must ensure pos is inside the text. This byte is consumed whatever it holds, so
  // each call moves forward.
  unsigned char c = static_cast<unsigned char>(s[pos++]);
  if (c < 0x80) return c;
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || pos + static_cast<size_t>(extra) > s.size()) return '?';
  // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 extra bytes. C3 A9
  // gives 3, then 3 * 64 + 0x29 = 0xE9.
  uint32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    unsigned char d = static_cast<unsigned char>(s[pos]);
    // The offending byte is left unread, so the next call decodes it as a start of its own.
    if ((d & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (d & 0x3F);
    ++pos;
  }
  return cp;
}
}  // namespace

bool ParseColor(std::string_view t, Color& out) {
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front()) t = t.substr(1, t.size() - 2);
  if (!t.empty() && t[0] == '#') {
    std::string_view h = t.substr(1);
    int v[8];
    // Stopping at 8 digits keeps v in bounds; longer strings are turned down by the length check
    // below.
    for (size_t i = 0; i < h.size() && i < 8; ++i)
      if ((v[i] = HexDigit(h[i])) < 0) return false;
    if (h.size() == 3) {
      // One digit over 15 equals the doubled digit over 255: 8 / 15 is 0x88 / 255.
      out = {v[0] / 15.0f, v[1] / 15.0f, v[2] / 15.0f, 1};
      return true;
    }
    if (h.size() != 6 && h.size() != 8) return false;
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < h.size() / 2; ++i) c[i] = static_cast<float>(v[2 * i] * 16 + v[2 * i + 1]) / 255.0f;
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  static const struct {
    const char* name;
    Color color;
  } kNames[] = {{"red", {1, 0, 0, 1}},           {"green", {0, 1, 0, 1}},         {"blue", {0, 0, 1, 1}},
                {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
                {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},       {"orange", {1, 0.65f, 0, 1}},
                {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"clear", {0, 0, 0, 0}}};
  for (const auto& n : kNames)
    if (EqualsIgnoreCase(t, n.name)) {
      out = n.color;
      return true;
    }
  return false;
}

// Slot 0 holds the base colour and is never popped, while a bold style counts as one open <b>.
RichTextReader::RichTextReader(std::string_view text, const Color& base, bool bold) : _text(text) {
  _colors[0] = base;
  _boldDepth = bold ? 1 : 0;
}

// Called with _pos on a '<'. On failure _pos has not moved, so Next() emits the '<' as an ordinary
// character and the rest follows as text.
bool RichTextReader::TryTag() {
  size_t close = _text.find('>', _pos);
  if (close == std::string_view::npos) return false;
  std::string_view tag = _text.substr(_pos + 1, close - _pos - 1);
  if (EqualsIgnoreCase(tag, "b")) {
    ++_boldDepth;
  } else if (EqualsIgnoreCase(tag, "/b")) {
    if (_boldDepth > 0) --_boldDepth;
  } else if (EqualsIgnoreCase(tag, "/color")) {
    if (_colorDepth > 0) --_colorDepth;
  } else if (tag.size() > 6 && EqualsIgnoreCase(tag.substr(0, 6), "color=")) {
    Color c;
    if (!ParseColor(tag.substr(6), c)) return false;
    const Color& base = _colors[0];
    // Nested deeper than we track: the innermost colour replaces the top.
    if (_colorDepth < kMaxDepth) ++_colorDepth;
    // Multiplied by the base, not by the enclosing tag's colour, so nested colours replace each
    // other while the base still tints and fades them all.
    _colors[_colorDepth] = {c.r * base.r, c.g * base.g, c.b * base.b, c.a * base.a};
  } else {
    return false;
  }
  _pos = close + 1;
  return true;
}

bool RichTextReader::Next(RichChar& out) {
  while (_pos < _text.size()) {
    if (_text[_pos] == '<' && TryTag()) continue;
    out.codepoint = DecodeUtf8(_text, _pos);
    out.color = _colors[_colorDepth];
    out.bold = _boldDepth > 0;
    return true;
  }
  return false;
}

void LayoutText(const Font& font, std::string_view richText, const TextStyle& style, float maxWidth, TextLayout& out) {
  out.Clear();
  const float scale = style.size / Font::kBakeSize;
  const float lineHeight = font.lineHeight() * scale * style.lineSpacing;
  const float ascent = font.ascent() * scale;
  const bool wrap = style.wrap && maxWidth > 0;
  const float boldExtra = style.size * 0.04f;

  RichTextReader reader(richText, style.color, style.bold);
  RichChar ch;
  uint16_t line = 0;
  float penX = 0;
  size_t lineStart = 0;       // first glyph of the current line
  size_t breakAt = SIZE_MAX;  // first glyph after the last space on this line
  float breakX = 0;           // pen position there
  // The first baseline lies one ascent below the block's top, and each further line one line
  // height lower.
  auto baseline = [&](uint16_t l) { return -ascent - lineHeight * static_cast<float>(l); };
  auto endLine = [&](float width) {
    out.lineWidths.push_back(width);
    ++line;
    penX = 0;
    lineStart = out.glyphs.size();
    breakAt = SIZE_MAX;
  };
  float lineWidth = 0;
  while (reader.Next(ch)) {
    if (ch.codepoint == '\n') {
      endLine(lineWidth);
      lineWidth = 0;
      continue;
    }
    const Glyph& g = font.GetGlyph(ch.codepoint);
    float advance = g.advance * scale + (ch.bold ? boldExtra : 0);
    // Spaces never start a wrap, and a line must already hold a glyph, so a single glyph wider
    // than maxWidth still gets placed and leaves no empty line before it.
    if (wrap && penX + advance > maxWidth && ch.codepoint != ' ' && out.glyphs.size() > lineStart) {
      // With maxWidth 100, the last space ending at 60 and the pen at 95, an advance of 10
      // overflows: the glyphs from breakAt on move left by 60 and down a line, and the pen goes to
      // 35. If the word has no glyph yet, nothing moves and the pen returns to 0.
      if (breakAt != SIZE_MAX && breakAt > lineStart) {
        // Move the word after the last space down to a new line.
        float shift = breakX;
        float widthBefore = out.glyphs[breakAt - 1].max.x;
        out.lineWidths.push_back(widthBefore);
        ++line;
        for (size_t i = breakAt; i < out.glyphs.size(); ++i) {
          PlacedGlyph& p = out.glyphs[i];
          float dy = -lineHeight;
          p.min.x -= shift, p.max.x -= shift, p.min.y += dy, p.max.y += dy;
          p.line = line;
        }
        penX -= shift;
        lineStart = breakAt;
        breakAt = SIZE_MAX;
      } else {
        // No space to break at on this line, so the word is split before the current glyph.
        endLine(penX);
      }
    }
    // A space advances the pen without a glyph; the point after it becomes the line's latest
    // break.
    if (ch.codepoint == ' ') {
      penX += advance;
      breakAt = out.glyphs.size();
      breakX = penX;
      continue;
    }
    PlacedGlyph p;
    p.min = Vec2(penX + g.offset.x * scale, baseline(line) + g.offset.y * scale);
    p.max = p.min + g.size * scale;
    p.uvMin = g.uvMin;
    p.uvMax = g.uvMax;
    p.color = ch.color;
    p.bold = ch.bold;
    p.line = line;
    out.glyphs.push_back(p);
    penX += advance;
    lineWidth = penX;
  }
  // Gives the last line its entry, even for empty text, so that every p.line indexes lineWidths;
  // the value itself is measured again below.
  out.lineWidths.push_back(out.glyphs.size() > lineStart ? penX : 0);
  // Line widths measure inked advance, without trailing spaces.
  for (size_t l = 0; l < out.lineWidths.size(); ++l) out.lineWidths[l] = 0;
  for (const PlacedGlyph& p : out.glyphs)
    out.lineWidths[p.line] = std::max(out.lineWidths[p.line], p.max.x + (p.bold ? boldExtra : 0));
  float widest = 0;
  for (float w : out.lineWidths) widest = std::max(widest, w);
  // Line spacing applies between lines only; the last one counts with its plain height.
  out.size = Vec2(widest, lineHeight * static_cast<float>(out.lineWidths.size() - 1) + font.lineHeight() * scale);
}

// The alignment's value reads as a 3 x 3 grid, left to right from the top row: 5 is column 2, row
// 1, so right and middle. The result is where the block's top-left goes. A block 20 high, centred
// in a rectangle from 0 to 100, gets y = 60 and reaches down to 40.
Vec2 AlignBlockOffset(const TextLayout& layout, TextAlign align, Vec2 rectMin, Vec2 rectMax) {
  int a = static_cast<int>(align);
  int col = a % 3, row = a / 3;
  float x = col == 0   ? rectMin.x
            : col == 1 ? (rectMin.x + rectMax.x - layout.size.x) * 0.5f
                       : rectMax.x - layout.size.x;
  float y = row == 0   ? rectMax.y
            : row == 1 ? (rectMin.y + rectMax.y + layout.size.y) * 0.5f
                       : rectMin.y + layout.size.y;
  return {x, y};
}

// With the widest line at 100, a line of 60 shifts by 20 when centred and by 40 when
// right-aligned.
float AlignLineOffset(const TextLayout& layout, TextAlign align, uint16_t line) {
  int col = static_cast<int>(align) % 3;
  if (col == 0 || line >= layout.lineWidths.size()) return 0;
  float gap = layout.size.x - layout.lineWidths[line];
  return col == 1 ? gap * 0.5f : gap;
}

}  // namespace Engine
