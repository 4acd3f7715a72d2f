#pragma once
// The settings pop-up: a dimming background and a body that scales in, with
// the sound and vibration switches. Its own object is inactive while closed.
// Start-up calls Initiation() once (the ticks then follow the two toggle
// events, whoever raises them) and raises both events with the stored
// switches; the settings button calls Open(), the close control Closed(), the
// switches SoundToggleButton() and VibraToggleButton(). Open pauses play
// through the game controller's pause flag (the time scale stays), closing
// resumes it. A request while the pop-up is still moving is ignored, so a
// quick double tap opens it once.
#include "core/ISettingsMenu.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class CanvasGroup;
class GameObject;
class Transform;
}  // namespace Engine

namespace Game::UI {

class UISettingsMenu : public Engine::Component, public BaseCore::ISettingsMenu {
 public:
  Engine::Ref<Engine::CanvasGroup> _background;
  Engine::Ref<Engine::Transform> _panel;
  Engine::Ref<Engine::GameObject> _checkSound;
  Engine::Ref<Engine::GameObject> _checkVibra;

  void Initiation() override;
  void Open();
  void Closed();
  void SoundToggleButton();
  void VibraToggleButton();
  void ToggleSoundChanged(bool value);
  void ToggleVibraChanged(bool value);

  void OnDestroy() override;

  // Either part still moving (opening or closing).
  bool IsTweening() const;

  static void Reflect(Engine::ClassBuilder<UISettingsMenu>& b);

 private:
  bool _initiated = false;
};

}  // namespace Game::UI
