#include "engine/ui/Label.h"

#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Reflection.h"

namespace Engine {

CD_REGISTER_COMPONENT(Label);

const EnumInfo& DescribeEnum(TextAlign) {
  static const EnumInfo info = MakeEnumInfo(
      "TextAlign", {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
                    {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
  return info;
}

void Label::Reflect(ClassBuilder<Label>& b) {
  b.Base<Graphic>()
      .Field("text", &Label::_text)
      .Field("font", &Label::font)
      .Field("fontSize", &Label::fontSize)
      .Field("alignment", &Label::alignment)
      .Field("wrap", &Label::wrap)
      .Field("bold", &Label::bold);
}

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

void Label::Draw(const RectFrame& frame, float groupAlpha) {
  Color c = DrawColor(groupAlpha);
  if (c.a <= 0 || _text.empty()) return;
  const Font* f = ResolveFont();
  if (!f) return;
  TextStyle style;
  style.size = fontSize * frame.Scale();
  style.color = c;
  style.align = alignment;
  style.wrap = wrap;
  style.bold = bold;
  Vec2 corners[4];
  frame.Corners(corners);
  Draw2D::Text(f, _text, corners, style);
}

}  // namespace Engine
