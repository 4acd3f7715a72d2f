/*
 * Converts the screen's pixel size into the local units in which a pop-up is moved, by dividing by
 * its parent's scale. A screen 1080 pixels wide under a scale of 2 gives 540 units.
 */
#include "ui/ScreenSpan.h"

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"

namespace UI {

namespace {
// Screen pixels per local unit of the pop-up's parent (1 outside any canvas).
float PixelsPerUnit(const Engine::GameObject* popup) {
  const Engine::Transform* parent = popup ? popup->transform()->parent() : nullptr;
  if (!parent) return 1.0f;
  const float scale = Engine::RectTransform::WorldFrameOf(parent->gameObject()).Scale();
  // A scale of zero or less falls back to 1, which keeps the callers' division valid.
  return scale > 0 ? scale : 1.0f;
}
}  // namespace

float ScreenWidthFor(const Engine::GameObject* popup) {
  return static_cast<float>(Engine::Screen::width()) / PixelsPerUnit(popup);
}

float ScreenHeightFor(const Engine::GameObject* popup) {
  return static_cast<float>(Engine::Screen::height()) / PixelsPerUnit(popup);
}

}  // namespace UI
