/*
 * Computes where interface elements lie. A RectFrame is a size plus a matrix that takes local
 * points, with (0, 0) at one corner, to the outer space; Child derives an element's frame from its
 * parent's. FrameIn feeds Child from the component and its Transform and caches the result, while
 * WorldFrameOf climbs the hierarchy and applies LocalFrame on the way back down.
 */
#include "engine/ui/RectTransform.h"

#include <cstring>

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
  // Taking the point into local space keeps the test a plain range check even for rotated frames.
  // Points on the edges count as inside.
  Vec2 local = Vec2(glm::inverse(matrix) * glm::vec3(p, 1.0f));
  return local.x >= 0 && local.y >= 0 && local.x <= size.x && local.y <= size.y;
}

RectFrame RectFrame::Child(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot, const Vec2& offset,
                           const Vec2& sizeDelta, const Vec2& scale, float rollDegrees) const {
  Vec2 lo = anchorMin * size, hi = anchorMax * size;
  RectFrame f;
  // Anchors are fractions of the parent: in a width of 1080, anchors 0 and 1 with sizeDelta -100
  // give 980. Equal anchors leave sizeDelta as the size.
  f.size = (hi - lo) + sizeDelta;
  Vec2 at = lo + (hi - lo) * pivot + offset;
  float c = std::cos(rollDegrees * kDeg2Rad), s = std::sin(rollDegrees * kDeg2Rad);
  // Translate(at) * Rotate * Scale * Translate(-pivot * size), written out.
  glm::mat3 local(1.0f);
  local[0] = glm::vec3(c * scale.x, s * scale.x, 0);
  local[1] = glm::vec3(-s * scale.y, c * scale.y, 0);
  Vec2 p = pivot * f.size;
  // Moves the origin so that the pivot lands on at whatever the rotation and scale: size 200 x
  // 100, centre pivot and scale 2 without rotation give (-200, -100).
  Vec2 shift = Vec2(local[0]) * -p.x + Vec2(local[1]) * -p.y;
  local[2] = glm::vec3(at + shift, 1);
  f.matrix = matrix * local;
  return f;
}

namespace {
float Roll(const Transform* t) {
  float z = t->localEulerAngles().z;
  return z > 180 ? z - 360 : z;
}
}  // namespace

// The key includes the parent's frame, so a change further up reaches this element too. The
// returned reference is to _frame, which a later call with other inputs overwrites.
const RectFrame& RectTransform::FrameIn(const RectFrame& parent) const {
  const Transform* t = transform();
  LayoutKey key{parent.matrix,    parent.size, anchorMin,          anchorMax,       pivot,
                anchoredPosition, sizeDelta,   t->localPosition(), t->localScale(), t->localRotation()};
  // Bitwise on purpose: the key holds floats only, with no padding (a -0
  // where a 0 was only computes the frame again).
  if (_cached && std::memcmp(&key, &_key, sizeof key) == 0)  // NOLINT(bugprone-suspicious-memory-comparison)
    return _frame;
  _key = key;
  _cached = true;
  ++s_computed;
  Vec2 offset = anchoredPosition + Vec2(t->localPosition());
  _frame = parent.Child(anchorMin, anchorMax, pivot, offset, sizeDelta, Vec2(t->localScale()), Roll(t));
  return _frame;
}

RectFrame RectTransform::LocalFrame(const GameObject* go, const RectFrame& parent) {
  // The cast relies on the role bit: whatever sets kUiRect must be a RectTransform. An object
  // without one passes its parent's frame on unchanged.
  for (size_t i = 0, n = go->componentCount(); i < n; ++i)
    if (go->componentAt(i)->uiRole() & kUiRect)
      return static_cast<const RectTransform*>(go->componentAt(i))->FrameIn(parent);
  return parent;
}

RectFrame RectTransform::WorldFrameOf(const GameObject* go) {
  // The nearest active canvas ends the climb; a disabled one is treated like an ordinary object.
  if (const Canvas* canvas = go->GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled())
    return canvas->RootFrame();
  GameObject* parent = go->Parent();
  RectFrame parentFrame;
  if (parent) {
    parentFrame = WorldFrameOf(parent);
  } else {
    // With no active canvas above, the root object's parent frame takes the screen's size in
    // pixels.
    parentFrame.size = Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  }
  return LocalFrame(go, parentFrame);
}

RectFrame RectTransform::WorldFrame() const { return WorldFrameOf(gameObject()); }

}  // namespace Engine
