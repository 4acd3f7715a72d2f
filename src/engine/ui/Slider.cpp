/*
 * Turns a pointer position into a fraction of the slider's width and shows it by moving the
 * anchors of two other rectangles. Presses and drags both go through SetFromPointer to SetValue.
 * That stores the clamped value and moves the visuals before it raises the events, so listeners
 * already read the new value.
 */
#include "engine/ui/Slider.h"

#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

CD_REGISTER_COMPONENT(Slider);

void Slider::Reflect(ClassBuilder<Slider>& b) {
  b.Field("interactable", &Slider::interactable)
      .Field("value", &Slider::_value)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect, Engine::kMayBeEmpty)
      .Field("onValueChanged", &Slider::onValueChangedCalls)
      .Method("SetValue", &Slider::SetValue);
}

void Slider::Awake() {
  _value = Clamp01(_value);
  UpdateVisuals();
}

void Slider::SetValueWithoutNotify(float value) {
  _value = Clamp01(value);
  UpdateVisuals();
}

void Slider::SetValue(float value) {
  float v = Clamp01(value);
  if (v == _value) {
    UpdateVisuals();
    return;
  }
  SetValueWithoutNotify(v);
  onValueChanged.Raise(_value);
  onValueChangedCalls.Invoke();
}

void Slider::UpdateVisuals() {
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin.x = 0;
    fill->anchorMax.x = _value;
  }
  if (RectTransform* handle = handleRect.Get()) handle->anchorMin.x = handle->anchorMax.x = _value;
}

void Slider::SetFromPointer(const Vec2& screen) {
  if (!interactable || !GroupsAllowInteraction()) return;
  RectFrame frame = RectTransform::WorldFrameOf(gameObject());
  // A rectangle with no width, or a matrix flattened by a zero scale, gives no usable ratio or
  // inverse, so the value stays as it was.
  if (frame.size.x <= 0 || std::abs(glm::determinant(frame.matrix)) < 1e-12f) return;
  Vec2 local = Vec2(glm::inverse(frame.matrix) * glm::vec3(screen, 1.0f));
  // Local x 50 on a width of 200 sets 0.25; a drag past either end is clamped to 0 or 1 by
  // SetValue.
  SetValue(local.x / frame.size.x);
}

void Slider::OnPointerDown(const PointerEventData& e) { SetFromPointer(e.position); }
void Slider::OnDrag(const PointerEventData& e) { SetFromPointer(e.position); }

}  // namespace Engine
