/*
 * Turns pointer events into a button's pressed look and its event lists. _pressed lasts from down
 * to up, while _shownPressed also drops when the held pointer slides off. The handlers change the
 * look through ShowPressed, which stores the flag and calls RefreshTransition; that works from
 * current state alone, so it can be called repeatedly.
 */
#include "engine/ui/Button.h"

#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Engine {

CD_REGISTER_COMPONENT(Button);

const EnumInfo& DescribeEnum(ButtonTransition) {
  static const EnumInfo info = MakeEnumInfo("ButtonTransition", {{"None", 0}, {"ColorTint", 1}, {"Scale", 2}});
  return info;
}

void Button::Reflect(ClassBuilder<Button>& b) {
  b.Field("interactable", &Button::interactable)
      .Field("transition", &Button::transition)
      .Field("targetGraphic", &Button::targetGraphic, Engine::kMayBeEmpty)
      .Field("pressedColor", &Button::pressedColor)
      .Field("disabledColor", &Button::disabledColor)
      .Field("pressedScale", &Button::pressedScale)
      .Field("onClick", &Button::onClick)
      .Field("onPointerDown", &Button::onPointerDown)
      .Field("onPointerUp", &Button::onPointerUp);
}

// One enabled, non-interactable group on the object or an ancestor is enough to refuse; an
// interactable group nearer by does not override it.
bool PointerHandler::GroupsAllowInteraction() const {
  for (const GameObject* g = gameObject(); g; g = g->Parent()) {
    if (const CanvasGroup* group = g->GetComponent<CanvasGroup>(); group && group->enabled() && !group->interactable)
      return false;
  }
  return true;
}

void Button::Awake() {
  if (!targetGraphic.IsAssigned()) targetGraphic = GetComponent<Graphic>();
}

void Button::OnDisable() {
  _pressed = false;
  ShowPressed(false);
}

void Button::ShowPressed(bool pressed) {
  _shownPressed = pressed;
  RefreshTransition();
}

void Button::RefreshTransition() {
  bool usable = IsInteractable();
  if (transition == ButtonTransition::ColorTint) {
    if (Graphic* g = targetGraphic.Get())
      g->tint = !usable ? disabledColor : (_shownPressed ? pressedColor : Color::White());
  } else if (transition == ButtonTransition::Scale) {
    bool want = usable && _shownPressed;
    // The scale changes relative to its current value, so _scaled applies each step once: at
    // pressedScale 0.95 a scale of 2 becomes 1.9, then 1.9 / 0.95 restores 2.
    if (want != _scaled) {
      _scaled = want;
      Transform* t = transform();
      t->SetLocalScale(want ? t->localScale() * pressedScale : t->localScale() / pressedScale);
    }
  }
}

void Button::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  _pressed = true;
  ShowPressed(true);
  onPointerDown.Invoke();
}

void Button::OnPointerUp(const PointerEventData&) {
  // Tests _pressed, not IsInteractable, so a press that began still gets its release if the button
  // is switched off meanwhile.
  if (!_pressed) return;
  _pressed = false;
  ShowPressed(false);
  onPointerUp.Invoke();
}

void Button::OnPointerEnter(const PointerEventData&) {
  if (_pressed) ShowPressed(true);
}

void Button::OnPointerExit(const PointerEventData&) {
  if (_shownPressed) ShowPressed(false);
}

void Button::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) onClick.Invoke();
}

}  // namespace Engine
