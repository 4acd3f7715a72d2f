#pragma once
// A button: tints (or scales) its picture while pressed and invokes onClick
// when a press is released over it. Designer data binds onClick (and the
// optional onPointerDown / onPointerUp lists) to public operations of other
// components: {"target": "Canvas/Menu", "component": "MenuPanel", "method": "OnClick_Play"}.
// Derived buttons (springy, animated) override the pointer handlers; an
// override that does not call Button's own replaces its transition.
#include "engine/Event.h"
#include "engine/EventList.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {

template <class T> class ClassBuilder;
struct EnumInfo;
class Graphic;

enum class ButtonTransition { None = 0, ColorTint = 1, Scale = 2 };
const EnumInfo& DescribeEnum(ButtonTransition);

class Button : public PointerHandler {
 public:
  static void Reflect(ClassBuilder<Button>& b);
  Button() { SetUiRole(kUiHandler | kUiButton); }

  bool interactable = true;
  ButtonTransition transition = ButtonTransition::ColorTint;
  Ref<Graphic> targetGraphic;  // default: the graphic on the button's object
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float pressedScale = 0.95f;
  EventList onClick;
  EventList onPointerDown;
  EventList onPointerUp;

  // Interactable itself and not switched off by a CanvasGroup.
  bool IsInteractable() const { return interactable && GroupsAllowInteraction(); }
  bool isPressed() const { return _pressed; }

  void Awake() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;

  // Called by the UI module each frame it is drawn: keeps the disabled tint
  // in step with IsInteractable.
  void RefreshTransition();

 private:
  void ShowPressed(bool pressed);
  bool _pressed = false;  // between down and up
  bool _shownPressed = false;
  bool _scaled = false;
};

}  // namespace Engine
