#pragma once
// Shown after the level's last stage is won: the pop-up drops in from above
// (0.3 s, out-back, real time); its next button binds to Click_NextLevel.
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "ui/Panel.h"

namespace Engine { class GameObject; }

class WinPanel : public UI::Panel {
 public:
  Engine::Ref<Engine::GameObject> _winPopup;

  void Click_NextLevel();

  static void Reflect(Engine::ClassBuilder<WinPanel>& b);

 protected:
  void OnShowed() override;
};
