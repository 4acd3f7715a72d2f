#pragma once
// Screen-space rich text placed in pixels from a screen corner, drawn
// through Draw2D every frame (overlays, debug read-outs, demo captions).
// The game's own interface uses the toolkit in src/engine/ui/ instead.
#include <string>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/render/Draw2D.h"

namespace Engine {

class ScreenText : public Component {
 public:
  std::string text;
  Font* font = nullptr;  // null: "Main"
  float fontSize = 36;   // pixels
  Color color;
  TextAlign alignment = TextAlign::UpperLeft;  // also picks the anchor corner or edge of the screen
  Vec2 offset{20, 20};                         // pixels in from that anchor
  float width = 0;                             // wrap width in pixels (0: no wrap)

  static void Reflect(ClassBuilder<ScreenText>& b);
  void LateUpdate() override;
};

}  // namespace Engine
