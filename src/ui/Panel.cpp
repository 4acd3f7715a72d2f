/*
 * Switches a panel by setting its object's active state before running the matching hook; a
 * repeated call runs the hook again.
 */
#include "ui/Panel.h"

#include "engine/GameObject.h"
#include "ui/MainCanvasManager.h"

namespace UI {

void Panel::Show() {
  gameObject()->SetActive(true);
  OnShowed();
}

void Panel::Hide() {
  gameObject()->SetActive(false);
  OnHided();
}

MainCanvasManager* Panel::mainCanvasManager() const { return _mainCanvasManager.Get(); }

void Panel::Initialize(MainCanvasManager* mainCanvas) { _mainCanvasManager = mainCanvas; }

}  // namespace UI
