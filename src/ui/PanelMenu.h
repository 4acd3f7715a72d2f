#pragma once
// The main menu: shown while a level is built (the canvas manager switches to
// it on OnBeginOfLevelCreation, and it re-shows itself on that event while it
// is enabled). Its big content (_mainPanel: title, play button) shows only
// on a level's first stage; later stages start on their own a frame after
// the build. The upgrade button pulses while either upgrade is affordable;
// the upgrades pop-up slides in from the left and out to the right on real
// time. Buttons bind in data to OnClick_Back, OnClick_ShowUpgrades and
// OnClick_HideUpgrades.
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "ui/Panel.h"

namespace Engine {
class GameObject;
}
namespace Data {
class UpgradeSO;
class CurrencySO;
}  // namespace Data

class BlobButton;

class PanelMenu : public UI::Panel {
 public:
  Engine::Ref<Engine::GameObject> _upgradesPanel;
  Engine::Ref<Engine::GameObject> _mainPanel;
  Engine::Ref<Engine::GameObject> _settingPanel;  // the settings pop-up's object; Back closes it
  Data::UpgradeSO* _upgradeDamage = nullptr;
  Data::UpgradeSO* _upgradeSpeed = nullptr;
  Data::CurrencySO* _currency = nullptr;
  Engine::Ref<BlobButton> _upgradeButton;

  void OnEnable() override;
  void OnDisable() override;

  // The start control: starts the run through the game controller.
  void OnClick_Back();
  void OnClick_ShowUpgrades();
  void OnClick_HideUpgrades();
  // Back closes the settings pop-up, else the upgrades pop-up, when one is
  // open; otherwise nothing (the menu never quits the game).
  bool OnBack() override;
  // Handler of the currency's onUpdate (arguments not used).
  void UpdateVisuals(double oldCount, double count);

  static void Reflect(Engine::ClassBuilder<PanelMenu>& b);
};
