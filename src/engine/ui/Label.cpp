/*
 * Lays out a label's text as glyph quads and reuses them while nothing changes. Draw finds the
 * font, then compares a key of style, colour and frame, plus the text, with those of the last
 * layout. On a match the stored quads are submitted again; otherwise Draw2D::Text appends new ones
 * to the shared list and they are copied back for later frames. Measuring and drawing both go
 * through ResolveFont and do without a font if it returns null.
 */
#include "engine/ui/Label.h"

#include <algorithm>

#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Reflection.h"

namespace Engine {

CD_REGISTER_COMPONENT(Label);

// Values run row by row, three to a row: MiddleRight is 5, row 1 and column 2.
const EnumInfo& DescribeEnum(TextAlign) {
  static const EnumInfo info = MakeEnumInfo("TextAlign", {{"UpperLeft", 0},
                                                          {"UpperCenter", 1},
                                                          {"UpperRight", 2},
                                                          {"MiddleLeft", 3},
                                                          {"MiddleCenter", 4},
                                                          {"MiddleRight", 5},
                                                          {"LowerLeft", 6},
                                                          {"LowerCenter", 7},
                                                          {"LowerRight", 8}});
  return info;
}

// Data writes _text directly, without SetText; this is fine for the cache because Draw compares
// the text itself.
void Label::Reflect(ClassBuilder<Label>& b) {
  b.Base<Graphic>()
      .Field("text", &Label::_text)
      .Field("font", &Label::font, Engine::kMayBeEmpty)
      .Field("fontSize", &Label::fontSize)
      .Field("alignment", &Label::alignment)
      .Field("wrap", &Label::wrap)
      .Field("bold", &Label::bold)
      .Field("bestFit", &Label::bestFit)
      .Field("minFontSize", &Label::minFontSize);
}

// Stores the default in font, so the lookup happens once. After a failure it returns null without
// retrying, until a font is assigned from outside.
const Font* Label::ResolveFont() {
  if (font || _fontFailed) return font;
  try {
    font = Assets::Get<Font>("Main");
  } catch (const DataError& e) {
    // Logged once per label; the label stays blank rather than stopping the game.
    Log::Error(std::string("label '") + gameObject()->Path() + "': " + e.what());
    _fontFailed = true;
  }
  return font;
}

Vec2 Label::PreferredSize() {
  const Font* f = ResolveFont();
  if (!f) return Vec2(0.0f);
  TextStyle style;
  style.size = fontSize;
  style.bold = bold;
  return Draw2D::MeasureText(f, _text, style);
}

float Label::FittedFontSize(const Vec2& rect) {
  if (!bestFit || _text.empty()) return fontSize;
  const Font* f = ResolveFont();
  if (!f) return fontSize;
  TextStyle style;
  style.size = fontSize;
  style.bold = bold;
  style.wrap = wrap;
  Vec2 need = Draw2D::MeasureText(f, _text, style, wrap ? rect.x : 0);
  // Text size scales linearly with the font size, so one measure is enough
  // (wrapped text only shrinks to fit its height).
  float scale = 1;
  // A 400 x 50 text at size 48 in a 200 x 100 rectangle gets scale 0.5, so size 24.
  if (!wrap && need.x > rect.x && need.x > 0) scale = std::min(scale, rect.x / need.x);
  if (need.y > rect.y && need.y > 0) scale = std::min(scale, rect.y / need.y);
  // The inner min stops a minFontSize above fontSize from enlarging the text: with 12 and 10 the
  // floor is 10.
  return std::max(std::min(minFontSize, fontSize), fontSize * scale);
}

void Label::Draw(const RectFrame& frame, float groupAlpha) {
  Color c = DrawColor(groupAlpha);
  if (c.a <= 0 || _text.empty()) return;
  const Font* f = ResolveFont();
  if (!f) return;
  DrawList2D& list = DrawList2D::Get();
  const LayoutKey key{frame.matrix, frame.size, c,       fontSize, minFontSize, static_cast<int>(alignment),
                      wrap,         bold,       bestFit, f};
  if (_cached && key == _key && _text == _cachedText) {
    list.AddQuads(_quads.data(), _quads.size() / 4, f->atlas(), true);
    return;
  }
  ++s_layouts;
  TextStyle style;
  // Fitting is done in canvas units; the scale comes after it because the corners passed to
  // Draw2D::Text have already been through the frame's matrix.
  style.size = FittedFontSize(frame.size) * frame.Scale();
  style.color = c;
  style.align = alignment;
  style.wrap = wrap;
  style.bold = bold;
  Vec2 corners[4];
  frame.Corners(corners);
  const size_t first = list.vertices().size();
  Draw2D::Text(f, _text, corners, style);
  // Kept for the next frames; assign reuses the buffers once they are big enough.
  const size_t made = list.vertices().size() - first;
  // Doubling is asked for explicitly, since assign may grow to just the needed size and a slowly
  // lengthening text would then reallocate again and again. With capacity 96, 100 vertices reserve
  // 192.
  if (made > _quads.capacity()) _quads.reserve(std::max(made, 2 * _quads.capacity()));
  if (_text.size() > _cachedText.capacity()) _cachedText.reserve(std::max(_text.size(), 2 * _cachedText.capacity()));
  _quads.assign(list.vertices().begin() + static_cast<std::ptrdiff_t>(first), list.vertices().end());
  _cachedText = _text;
  _key = key;
  _cached = true;
}

}  // namespace Engine
