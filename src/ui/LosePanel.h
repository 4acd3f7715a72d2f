#pragma once
// Shown 1 s (game time) after a run is lost; its restart button binds to
// Click_RestartLevel.
#include "engine/Reflection.h"
#include "ui/Panel.h"

class LosePanel : public UI::Panel {
 public:
  void Click_RestartLevel();
  static void Reflect(Engine::ClassBuilder<LosePanel>& b);

 protected:
  // The lose jingle and the failure haptic as the panel comes up.
  void OnShowed() override;
};
