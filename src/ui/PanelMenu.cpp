/*
 * Drives the main menu: enabling it picks the start view and the pulse state, currency updates
 * refresh the pulse, and clicks or Back open and close its pop-ups. The upgrades pop-up moves by
 * relative tweens of one screen width, so both slides rely on a known start position, and neither
 * begins while its transform is still tweening.
 */
#include "ui/PanelMenu.h"

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/PlayerState.h"
#include "data/CurrencySO.h"
#include "data/UpgradeSO.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "game/play/GameController.h"
#include "ui/BlobButton.h"
#include "ui/ScreenSpan.h"
#include "ui/UISettingsMenu.h"

CD_REGISTER_COMPONENT(PanelMenu);

void PanelMenu::Reflect(Engine::ClassBuilder<PanelMenu>& b) {
  b.Base<UI::Panel>()
      .Field("_upgradesPanel", &PanelMenu::_upgradesPanel)
      .Field("_mainPanel", &PanelMenu::_mainPanel)
      .Field("_settingPanel", &PanelMenu::_settingPanel)
      .Field("_upgradeDamage", &PanelMenu::_upgradeDamage)
      .Field("_upgradeSpeed", &PanelMenu::_upgradeSpeed)
      .Field("_currency", &PanelMenu::_currency)
      .Field("_upgradeButton", &PanelMenu::_upgradeButton)
      .Method("OnClick_Back", &PanelMenu::OnClick_Back)
      .Method("OnClick_ShowUpgrades", &PanelMenu::OnClick_ShowUpgrades)
      .Method("OnClick_HideUpgrades", &PanelMenu::OnClick_HideUpgrades);
}

void PanelMenu::OnEnable() {
  // Show belongs to Panel, hence the cast; OnDisable must pass the same object and method pair to
  // undo this.
  BaseCore::Events::OnBeginOfLevelCreation.Subscribe(static_cast<UI::Panel*>(this), &UI::Panel::Show);
  if (_currency) _currency->onUpdate().Subscribe(this, &PanelMenu::UpdateVisuals);
  if (Engine::GameObject* main = _mainPanel.Get()) {
    const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
    main->SetActive(!state || state->PlayerStage() == 0);
  }
  // Sets the pulse at once, since the currency may have changed while the menu was disabled and
  // not subscribed; the two zeros are ignored.
  UpdateVisuals(0, 0);
}

void PanelMenu::OnDisable() {
  BaseCore::Events::OnBeginOfLevelCreation.Unsubscribe(static_cast<UI::Panel*>(this), &UI::Panel::Show);
  if (_currency) _currency->onUpdate().Unsubscribe(this, &PanelMenu::UpdateVisuals);
}

void PanelMenu::OnClick_Back() {
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->StartGame();
}

void PanelMenu::OnClick_ShowUpgrades() {
  Engine::GameObject* popup = _upgradesPanel.Get();
  if (!popup) return;
  Engine::Transform* t = popup->transform();
  if (Engine::Tween::IsTweening(t)) return;
  Engine::Tween::Kill(t);
  const float width = UI::ScreenWidthFor(popup);
  // Starts one width to the left, so the relative move of +width ends at x = 0: with a width of
  // 1080, from -1080 to 0. This also resets the +width where the last hide left it.
  t->SetLocalPosition(Engine::Vec3(-width, 0, 0));
  popup->SetActive(true);
  Engine::Tween::LocalMove(t, Engine::Vec3(width, 0, 0), 0.3f)
      ->SetRelative()
      ->SetEase(Engine::Ease::OutBack)
      ->SetUpdate(true);
}

bool PanelMenu::OnBack() {
  // The settings pop-up opens over everything else on the menu.
  if (Engine::GameObject* settings = _settingPanel.Get(); settings && settings->activeSelf())
    if (auto* menu = settings->GetComponent<Game::UI::UISettingsMenu>()) {
      menu->Closed();
      return true;
    }
  Engine::GameObject* popup = _upgradesPanel.Get();
  if (!popup || !popup->activeSelf()) return false;
  // A hide asked for during a slide is ignored, yet Back still counts as handled.
  OnClick_HideUpgrades();
  return true;
}

void PanelMenu::OnClick_HideUpgrades() {
  Engine::GameObject* popup = _upgradesPanel.Get();
  if (!popup) return;
  Engine::Transform* t = popup->transform();
  if (Engine::Tween::IsTweening(t)) return;
  Engine::Tween::Kill(t);
  // Held weakly, because the pop-up may be destroyed before the slide ends.
  Engine::Ref<Engine::GameObject> target(popup);
  Engine::Tween::LocalMove(t, Engine::Vec3(UI::ScreenWidthFor(popup), 0, 0), 0.3f)
      ->SetRelative()
      ->SetEase(Engine::Ease::InBack)
      ->SetUpdate(true)
      ->OnComplete([target] {
        if (Engine::GameObject* go = target.Get()) go->SetActive(false);
      });
}

void PanelMenu::UpdateVisuals(double, double) {
  BlobButton* button = _upgradeButton.Get();
  if (!button || !_currency) return;
  const double count = _currency->Count();
  // One affordable upgrade is enough, and an unset one is skipped: with a count of 50 and prices
  // of 80 and 50 the button pulses.
  button->alwaysPulse =
      (_upgradeDamage && count >= _upgradeDamage->Price()) || (_upgradeSpeed && count >= _upgradeSpeed->Price());
}
