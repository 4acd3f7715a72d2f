#pragma once
// The rectangle of an interface element, a component next to the object's
// Transform. The rectangle is placed inside its parent's rectangle (or the
// canvas, or the screen for an element outside any canvas):
//   - anchorMin / anchorMax: corners of the anchor box, as fractions of the
//     parent's size (equal anchors pin a point, 0..1 stretches with it);
//   - sizeDelta: size added to the anchor box (the size itself when the
//     anchors are equal);
//   - pivot: the point of the rectangle (fractions of its size) that sits at
//     the anchor point + anchoredPosition, and that it scales and turns about;
//   - the Transform's local position is added to anchoredPosition (slide
//     tweens move it), its local scale (x, y) and roll (z) apply about the
//     pivot. Units are canvas units (reference pixels).
// Elements without a RectTransform pass their parent's rectangle through.
#include "engine/Component.h"
#include "engine/Math.h"

#include <cstdint>

namespace Engine {

template <class T> class ClassBuilder;

// A 2D placement: screen pixels = matrix * (local x, local y, 1), with the
// local origin at the rectangle's bottom-left corner.
struct RectFrame {
  glm::mat3 matrix{1.0f};
  Vec2 size{0.0f};
  // Screen corners: bottom-left, bottom-right, top-right, top-left.
  void Corners(Vec2 out[4]) const;
  bool Contains(const Vec2& p) const;
  // Screen pixels per local unit along x (scale of the canvas and parents).
  float Scale() const { return glm::length(Vec2(matrix[0])); }
  // The frame of a child rectangle placed by the given values.
  RectFrame Child(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot, const Vec2& offset,
                  const Vec2& sizeDelta, const Vec2& scale, float rollDegrees) const;
};

class RectTransform final : public Component {
 public:
  static void Reflect(ClassBuilder<RectTransform>& b);
  RectTransform() { SetUiRole(kUiRect); }

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  // Anchors at 0..1 with no size change: the parent's whole rectangle.
  void Stretch() {
    anchorMin = Vec2(0.0f), anchorMax = Vec2(1.0f), sizeDelta = Vec2(0.0f), anchoredPosition = Vec2(0.0f);
  }

  // Where the element is now (computed from its parents on every call).
  RectFrame WorldFrame() const;
  // Its size in canvas units (without its own scale).
  Vec2 rectSize() const { return WorldFrame().size; }
  void GetWorldCorners(Vec2 out[4]) const { WorldFrame().Corners(out); }

  // The frame of any object: its canvas, its rectangle, or the screen.
  static RectFrame WorldFrameOf(const GameObject* go);
  // The frame of `go` when its parent's frame is `parent`.
  static RectFrame LocalFrame(const GameObject* go, const RectFrame& parent);
  // This rectangle's frame inside `parent`. Computed again only when the
  // parent's frame, one of the fields above or the Transform's local
  // position, rotation or scale differ from the last call (so writing the
  // public fields directly, or tweening them, is always seen).
  const RectFrame& FrameIn(const RectFrame& parent) const;
  // Frames computed (not taken from the cache) by all rectangles; tests.
  static int64_t framesComputed() { return s_computed; }

 private:
  struct LayoutKey {
    glm::mat3 parentMatrix;
    Vec2 parentSize, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vec3 localPosition, localScale;
    Quat localRotation;
  };
  mutable LayoutKey _key{};
  mutable RectFrame _frame;
  mutable bool _cached = false;
  static inline int64_t s_computed = 0;
};

}  // namespace Engine
