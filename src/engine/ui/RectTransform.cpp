/*
 * Computes where interface elements lie on the screen. WorldFrameOf climbs the parents to an
 * active canvas or the top of the tree, then LocalFrame applies each object's placement on the way
 * back down through RectFrame::Child. Nothing is cached, so the result follows the current
 * transforms and each call costs a walk up the hierarchy.
 */
#include "engine/ui/RectTransform.h"

#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"

namespace Engine {

CD_REGISTER_COMPONENT(RectTransform);

void RectTransform::Reflect(ClassBuilder<RectTransform>& b) {
  b.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
}

void RectFrame::Corners(Vec2 out[4]) const {
  const Vec2 local[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec2(matrix * glm::vec3(local[i], 1.0f));
}

bool RectFrame::Contains(const Vec2& p) const {
  float det = glm::determinant(matrix);
  if (std::abs(det) < 1e-12f) return false;  // scaled to nothing
  // Testing in local space keeps the check a plain range test even for turned or scaled
  // rectangles. Points on the edge count as inside.
  Vec2 local = Vec2(glm::inverse(matrix) * glm::vec3(p, 1.0f));
  return local.x >= 0 && local.y >= 0 && local.x <= size.x && local.y <= size.y;
}

RectFrame RectFrame::Child(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot, const Vec2& offset,
                           const Vec2& sizeDelta, const Vec2& scale, float rollDegrees) const {
  // Example: in a 1000 x 600 parent, anchors 0..1 with sizeDelta (-40, -40) give a size of 960 x
  // 560. With a centred pivot and no offset, at is (500, 300) and the bottom-left corner lands at
  // (20, 20).
  Vec2 lo = anchorMin * size, hi = anchorMax * size;
  RectFrame f;
  f.size = (hi - lo) + sizeDelta;
  Vec2 at = lo + (hi - lo) * pivot + offset;
  float c = std::cos(rollDegrees * kDeg2Rad), s = std::sin(rollDegrees * kDeg2Rad);
  // Translate(at) * Rotate * Scale * Translate(-pivot * size), written out.
  glm::mat3 local(1.0f);
  local[0] = glm::vec3(c * scale.x, s * scale.x, 0);
  local[1] = glm::vec3(-s * scale.y, c * scale.y, 0);
  Vec2 p = pivot * f.size;
  // This moves the pivot point exactly onto at, so it stays put whatever the scale and roll.
  Vec2 shift = Vec2(local[0]) * -p.x + Vec2(local[1]) * -p.y;
  local[2] = glm::vec3(at + shift, 1);
  f.matrix = matrix * local;
  return f;
}

namespace {
float Roll(const Transform* t) {
  float z = t->localEulerAngles().z;
  // Angles above 180 become negative turns, so 350 gives -10.
  return z > 180 ? z - 360 : z;
}
}  // namespace

RectFrame RectTransform::LocalFrame(const GameObject* go, const RectFrame& parent) {
  const RectTransform* rt = go->GetComponent<RectTransform>();
  // Without a RectTransform the object's own position, scale and roll are ignored as well.
  if (!rt) return parent;
  const Transform* t = go->transform();
  Vec2 offset = rt->anchoredPosition + Vec2(t->localPosition());
  return parent.Child(rt->anchorMin, rt->anchorMax, rt->pivot, offset, rt->sizeDelta, Vec2(t->localScale()),
                      Roll(t));
}

RectFrame RectTransform::WorldFrameOf(const GameObject* go) {
  // An active canvas ends the climb, and its own RectTransform has no effect. An inactive one is
  // treated like an ordinary object.
  if (const Canvas* canvas = go->GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled())
    return canvas->RootFrame();
  GameObject* parent = go->Parent();
  RectFrame parentFrame;
  if (parent) {
    parentFrame = WorldFrameOf(parent);
  } else {
    // The matrix stays the identity here, so outside a canvas one unit is one pixel.
    parentFrame.size = Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  }
  return LocalFrame(go, parentFrame);
}

RectFrame RectTransform::WorldFrame() const { return WorldFrameOf(gameObject()); }

}  // namespace Engine
