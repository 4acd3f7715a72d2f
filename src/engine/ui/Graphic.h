#pragma once
// Base of everything an interface element draws (pictures and labels). The
// UI module lays every canvas out once per frame and asks each active,
// enabled graphic to draw itself into its rectangle; graphics with
// raycastTarget set are what the pointer hits (even when transparent: an
// invisible picture makes a touch area).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

template <class T> class ClassBuilder;

class Graphic : public Component {
 public:
  static void Reflect(ClassBuilder<Graphic>& b);
  Graphic() { SetUiRole(kUiGraphic); }

  Color color;
  bool raycastTarget = true;

  // A colour multiplier owned by the element's button (pressed and disabled
  // tints), so tints and colour tweens do not overwrite each other.
  Color tint;

  // Called by the UI module with the element's frame this frame and the
  // alpha of its groups; the colour to draw is color * tint with alpha * groupAlpha.
  virtual void Draw(const RectFrame& frame, float groupAlpha) = 0;

 protected:
  Color DrawColor(float groupAlpha) const {
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * groupAlpha};
  }
};

}  // namespace Engine
