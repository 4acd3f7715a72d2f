#pragma once
// Base of every full-screen panel the canvas manager switches between (menu,
// play, lose, win) and of the pause panel. Showing activates the panel's
// object and then runs OnShowed; hiding deactivates it and runs OnHided, so
// a derived panel's OnEnable/OnDisable run first, then the hook.
//
// The manager calls Initialize(itself) on its four panels when it is created.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "ui/IPanel.h"

namespace UI {

class MainCanvasManager;

class Panel : public Engine::Component, public IPanel {
 public:
  void Show() final;
  void Hide() final;
  virtual void Initialize(MainCanvasManager* mainCanvas);

  MainCanvasManager* mainCanvasManager() const;

  // Escape or the phone's Back key, while this panel is the one showing
  // (the canvas manager asks). Closes what the panel has open, or does what
  // Back means on it; returns false when it has nothing to do (the default).
  virtual bool OnBack() { return false; }

  static void Reflect(Engine::ClassBuilder<Panel>& b) { b.Method("Show", &Panel::Show).Method("Hide", &Panel::Hide); }

 protected:
  virtual void OnShowed() {}
  virtual void OnHided() {}

  Engine::Ref<MainCanvasManager> _mainCanvasManager;
};

}  // namespace UI
