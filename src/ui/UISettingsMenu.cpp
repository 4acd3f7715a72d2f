/*
 * Opens and closes the settings pop-up with animations, sets the game's pause flag with it, and
 * keeps the sound and vibration ticks in step with the settings events. Open and Closed both
 * refuse to start while the body or the background is animating, so the two cannot overlap. The
 * toggle buttons only ask the settings to switch; the ticks change in the event handlers.
 */
#include "ui/UISettingsMenu.h"

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/SystemSettings.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "game/play/GameController.h"

namespace Game::UI {

CD_REGISTER_COMPONENT(UISettingsMenu);

void UISettingsMenu::Reflect(Engine::ClassBuilder<UISettingsMenu>& b) {
  b.Field("_background", &UISettingsMenu::_background)
      .Field("_panel", &UISettingsMenu::_panel)
      .Field("_checkSound", &UISettingsMenu::_checkSound)
      .Field("_checkVibra", &UISettingsMenu::_checkVibra)
      .Method("Open", &UISettingsMenu::Open)
      .Method("Closed", &UISettingsMenu::Closed)
      .Method("SoundToggleButton", &UISettingsMenu::SoundToggleButton)
      .Method("VibraToggleButton", &UISettingsMenu::VibraToggleButton);
}

void UISettingsMenu::Initiation() {
  // Lets a repeated call pass without subscribing the handlers twice.
  if (_initiated) return;
  _initiated = true;
  BaseCore::Events::OnToggleSoundChanged.Subscribe(this, &UISettingsMenu::ToggleSoundChanged);
  BaseCore::Events::OnToggleVibraChanged.Subscribe(this, &UISettingsMenu::ToggleVibraChanged);
}

void UISettingsMenu::OnDestroy() {
  BaseCore::Events::OnToggleSoundChanged.Unsubscribe(this, &UISettingsMenu::ToggleSoundChanged);
  BaseCore::Events::OnToggleVibraChanged.Unsubscribe(this, &UISettingsMenu::ToggleVibraChanged);
  // The closing callbacks capture this object, so its tweens must not outlive it.
  Engine::Tween::Kill(_background.Get());
  Engine::Tween::Kill(_panel.Get());
}

bool UISettingsMenu::IsTweening() const {
  return Engine::Tween::IsTweening(_panel.Get()) || Engine::Tween::IsTweening(_background.Get());
}

void UISettingsMenu::Open() {
  Engine::CanvasGroup* background = _background.Get();
  Engine::Transform* panel = _panel.Get();
  // Checked before the pause flag is touched, so a refused request leaves the game as it was.
  if (!background || !panel || IsTweening()) return;
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->SetGamePause(true);
  Engine::Tween::Kill(background);
  Engine::Tween::Kill(panel);
  // The starting look is set before the object is activated, so the menu does not appear for a
  // moment at full size.
  background->alpha = 0;
  panel->SetLocalScale(Engine::Vec3(0));
  gameObject()->SetActive(true);
  Engine::Tween::Fade(background, 0.75f, 0.3f);
  // The body grows on real time, as the pause set above may stop the game clock.
  Engine::Tween::Scale(panel, 1.0f, 0.3f)->SetEase(Engine::Ease::OutBack)->SetUpdate(true);
}

void UISettingsMenu::Closed() {
  Engine::CanvasGroup* background = _background.Get();
  Engine::Transform* panel = _panel.Get();
  if (!background || !panel || IsTweening()) return;
  // The pause flag is cleared as closing begins, not when the animations end.
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->SetGamePause(false);
  Engine::Tween::Kill(background);
  Engine::Tween::Kill(panel);
  // The body shrinks away first, then the dimming fades, then the menu hides.
  Engine::Tween::Scale(panel, 0.0f, 0.3f)->SetEase(Engine::Ease::InBack)->SetUpdate(true)->OnComplete([this] {
    // Looked up again, because the background may have gone while the body was shrinking.
    Engine::CanvasGroup* back = _background.Get();
    if (!back) return;
    // The object stays active until this fade ends, so the menu still finds it open during the
    // closing and uses up a Back press.
    Engine::Tween::Fade(back, 0.0f, 0.3f)->OnComplete([this] { gameObject()->SetActive(false); });
  });
}

void UISettingsMenu::SoundToggleButton() {
  // Without system settings the press does nothing and the tick keeps its state.
  if (BaseCore::SystemSettings* system = BaseCore::App::SystemSettings()) system->SwitchSounds();
}

void UISettingsMenu::VibraToggleButton() {
  if (BaseCore::SystemSettings* system = BaseCore::App::SystemSettings()) system->SwitchVibra();
}

void UISettingsMenu::ToggleSoundChanged(bool value) {
  // The tick's object is shown for on and hidden for off; a tick that is not set is skipped.
  if (Engine::GameObject* tick = _checkSound.Get()) tick->SetActive(value);
}

void UISettingsMenu::ToggleVibraChanged(bool value) {
  if (Engine::GameObject* tick = _checkVibra.Get()) tick->SetActive(value);
}

}  // namespace Game::UI
