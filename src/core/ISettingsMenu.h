#pragma once
// What start-up asks of the settings menu (ui/UISettingsMenu.h): to follow
// the sound and vibration toggle events from now on.
namespace BaseCore {

class ISettingsMenu {
 public:
  virtual ~ISettingsMenu() = default;
  virtual void Initiation() = 0;
};

}  // namespace BaseCore
