#pragma once
// A horizontal slider with a value from 0 to 1: the fill rectangle stretches
// from the left of its parent to the value, the handle sits at the value.
// Pressing or dragging on the slider sets the value from the pointer's
// position along the slider's rectangle (when interactable).
#include "engine/Event.h"
#include "engine/EventList.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {

template <class T> class ClassBuilder;
class RectTransform;

class Slider final : public PointerHandler {
 public:
  static void Reflect(ClassBuilder<Slider>& b);

  bool interactable = true;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  // Raised with the new value when it changes (by the pointer or SetValue).
  Event<float> onValueChanged;
  // Designer calls made on every change (their arguments are fixed in data).
  EventList onValueChangedCalls;

  float value() const { return _value; }
  void SetValue(float value);
  // Sets the value without raising the change events.
  void SetValueWithoutNotify(float value);

  void Awake() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

 private:
  void SetFromPointer(const Vec2& screen);
  void UpdateVisuals();
  float _value = 0;
};

}  // namespace Engine
