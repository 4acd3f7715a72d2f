/*
 * Submits its text to Draw2D anew in each LateUpdate, because the 2D list lasts one frame. The
 * alignment does double duty: it picks the screen edge that the rectangle is inset from, and it
 * places the text inside that rectangle.
 */
#include "engine/render/ScreenText.h"

#include "engine/Assets.h"
#include "engine/Screen.h"
#include "engine/render/Renderers.h"

namespace Engine {

CD_REGISTER_COMPONENT(ScreenText);

void ScreenText::Reflect(ClassBuilder<ScreenText>& b) {
  b.Field("text", &ScreenText::text)
      .Field("font", &ScreenText::font, Engine::kMayBeEmpty)
      .Field("fontSize", &ScreenText::fontSize)
      .Field("color", &ScreenText::color)
      .Field("alignment", &ScreenText::alignment)
      .Field("offset", &ScreenText::offset)
      .Field("width", &ScreenText::width);
}

void ScreenText::LateUpdate() {
  if (text.empty()) return;
  if (!font) font = Assets::Get<Font>("Main");
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  int a = static_cast<int>(alignment);
  int col = a % 3, row = a / 3;
  // A rectangle inset from the screen edges by the offset; alignment does the rest.
  Vec2 mn(col == 2 ? 0 : offset.x, row == 0 ? 0 : offset.y);
  Vec2 mx(col == 0 ? sw : sw - offset.x, row == 2 ? sh : sh - offset.y);
  if (width > 0) {
    if (col == 0) mx.x = mn.x + width;
    if (col == 2) mn.x = mx.x - width;
    // Centred text ignores the horizontal offset: a width of 600 on a 1920 screen runs from 660 to
    // 1260.
    if (col == 1) mn.x = (sw - width) * 0.5f, mx.x = mn.x + width;
  }
  // Corners go round from the bottom-left: bottom-right, top-right, top-left.
  Vec2 corners[4] = {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
  TextStyle style;
  style.size = fontSize;
  style.color = color;
  style.align = alignment;
  style.wrap = width > 0;
  Draw2D::Text(font, text, corners, style);
}

}  // namespace Engine
