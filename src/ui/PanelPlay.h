#pragma once
// The panel shown while a run plays (pause button, progress bar, coins). It
// hides the boss banner whenever it is shown; when the boss fight begins
// (OnBossStart) it shows the banner for 2 s of game time and then turns the
// camera to the boss view.
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "ui/Panel.h"

namespace Engine {
class GameObject;
}

class PanelPlay : public UI::Panel {
 public:
  Engine::Ref<Engine::GameObject> _bossPanel;

  void OnEnable() override;
  void OnDisable() override;
  void ShowBossStart();
  // Back goes to the pause control on this panel.
  bool OnBack() override;

  static void Reflect(Engine::ClassBuilder<PanelPlay>& b);

 protected:
  void OnShowed() override;

 private:
  Engine::Sequence BossStartSequence();
};
