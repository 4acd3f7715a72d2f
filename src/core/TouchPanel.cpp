/*
 * Relays press, release and drag callbacks to the event hub, and keeps no state between them.
 */
#include "core/TouchPanel.h"

#include "core/Events.h"
#include "core/PointerData.h"

namespace BaseCore {

CD_REGISTER_COMPONENT(TouchPanel);

void TouchPanel::OnPointerDown(const Engine::PointerEventData& e) { Events::DownTouchPanel(e.position); }
void TouchPanel::OnPointerUp(const Engine::PointerEventData& e) { Events::UpTouchPanel(e.position); }
void TouchPanel::OnDrag(const Engine::PointerEventData& e) {
  // A local passed by reference: a handler that needs it later must copy it.
  PointerData data;
  data.delta = e.delta;
  data.position = e.position;
  Events::DragTouchPanel(data);
}

}  // namespace BaseCore
