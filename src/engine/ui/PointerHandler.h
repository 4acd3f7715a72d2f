#pragma once
// Components that receive the pointer from the UI module. The module hit-
// tests the pointer against the graphics with raycastTarget set (topmost
// first) and hands the events to the first active, enabled PointerHandler on
// the hit graphic's object or its parents:
//   OnPointerEnter, OnPointerDown   when the pointer goes down on it;
//   OnDrag                          every frame the held pointer moves;
//   OnPointerExit / OnPointerEnter  when the held pointer leaves it / comes back;
//   OnPointerUp                     when the pointer is released, wherever it is;
//   OnPointerClick                  then, when it was released over it;
//   OnPointerExit                   last, when it was over it (the finger lifts).
// A handler that is disabled, deactivated or destroyed mid-press receives
// nothing further; the held pointer then passes, at its next move, to the
// handler under it if that one TakesHeldPointer (it gets OnPointerDown there
// and the drag from then on, as if pressed where the pointer is): a finger
// that pressed the menu's play button and slides on steers the run, and the
// touch panel hears the drag. Buttons never take a held pointer, so no
// button is pressed by a finger that did not go down on it. Buttons, sliders
// and the game's touch panel derive from it.
#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

struct PointerEventData {
  Vec2 position{0.0f};       // screen pixels, origin bottom-left
  Vec2 delta{0.0f};          // movement since the last frame
  Vec2 pressPosition{0.0f};  // where the press began
};

class PointerHandler : public Component {
 public:
  PointerHandler() { SetUiRole(kUiHandler); }
  virtual void OnPointerDown(const PointerEventData& /*e*/) {}
  virtual void OnPointerUp(const PointerEventData& /*e*/) {}
  virtual void OnPointerEnter(const PointerEventData& /*e*/) {}
  virtual void OnPointerExit(const PointerEventData& /*e*/) {}
  virtual void OnPointerClick(const PointerEventData& /*e*/) {}
  virtual void OnDrag(const PointerEventData& /*e*/) {}
  // Whether a pointer pressed elsewhere, whose handler went away mid-press,
  // may carry on here (see above).
  virtual bool TakesHeldPointer() const { return false; }

  // False when a CanvasGroup above it (or on it) is not interactable.
  bool GroupsAllowInteraction() const;
};

}  // namespace Engine
