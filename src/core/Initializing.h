#pragma once
// Brings the application core up when the scene is created, before its
// first frame: loads "Settings" and "PlayerState", publishes them through
// App, runs the version check, applies the frame-rate and sleep settings,
// fills the registry slots of the services that already exist in the scene,
// and starts the game controller's initiation 0.1 s later (the sequence
// belongs to this component). It also initiates the settings menu, shows
// the stored switches, and hands the debug options to the debug options
// panel. One per scene. The services of the layers above are known here by
// their class names (the registry slots it fills) and by the interfaces of
// core they implement (the game controller's IGameRun, the settings menu's
// ISettingsMenu, the testers' options of TesterOptions).
#include <string>

#include "core/ISettingsMenu.h"
#include "core/MyInput.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "engine/ui/Label.h"

namespace BaseCore {

class Initializing : public Engine::Component {
 public:
  void Awake() override;

  static void NoSleep();
  static void SetFPSLimit(int vSyncCount, int targetFrameRate);

  // "Version " + the stored settings version, as the version label shows it.
  const std::string& VersionText() const { return _versionText; }

  static void Reflect(Engine::ClassBuilder<Initializing>& b);

  Engine::Ref<Engine::Label> _textVersion;  // may be empty
  Engine::Ref<MyInput> _myInput;
  Engine::Ref<ISettingsMenu> _uiSettingsMenu;  // may be empty (test scenes)
  // The object of the power-up choice, whose SelectPowerUp start-up
  // registers (found by class name: core knows the type only by name); may
  // be empty (test scenes).
  Engine::Ref<Engine::GameObject> _selectPowerUp;

 private:
  std::string _versionText;
};

}  // namespace BaseCore
