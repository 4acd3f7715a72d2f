#pragma once
// A screen-covering interface panel that forwards its pointer callbacks to
// the event hub (down, up, and every drag as a fresh PointerData).
#include "engine/Reflection.h"
#include "engine/ui/PointerHandler.h"

namespace BaseCore {

class TouchPanel : public Engine::PointerHandler {
 public:
  void OnPointerDown(const Engine::PointerEventData& e) override;
  void OnPointerUp(const Engine::PointerEventData& e) override;
  void OnDrag(const Engine::PointerEventData& e) override;
  // A finger pressed on a button that went away (the menu's play button)
  // and still held carries on here as a drag.
  bool TakesHeldPointer() const override { return true; }

  static void Reflect(Engine::ClassBuilder<TouchPanel>&) {}
};

}  // namespace BaseCore
