#include "services/VibrationProvider.h"

#include "core/App.h"
#include "core/Controllers.h"
#include "core/SystemSettings.h"
#include "engine/Haptics.h"
#include "engine/Time.h"

CD_REGISTER_COMPONENT(VibrationProvider);

void VibrationProvider::Awake() {
  // Assigned without a check, so the provider created last takes the slot.
  BaseCore::Controllers::VibrationProvider = this;
  Engine::Haptics::Init();
}

bool VibrationProvider::_vibroEnabled() const {
  const auto* system = BaseCore::App::SystemSettings();
  return system && system->IsVibra;
}

// With a delay of 0.1, a request accepted at 3.0 blocks others until the time has passed 3.1.
// While game time stands still the block does not run out.
bool VibrationProvider::_canVibrate() const { return _vibroEnabled() && Engine::Time::time() > canVibrateTime; }

void VibrationProvider::Vibrate(VibrationType type) {
  if (VibrationProvider* p = BaseCore::Controllers::VibrationProvider.Get()) p->VibrateNow(type);
}

void VibrationProvider::VibrateNow(VibrationType type) {
  if (!_canVibrate()) return;
  // The haptics layer decides what the device can do: a phone's motor, a
  // game controller's rumble on desktop, or only a debug log line.
  switch (type) {
    case VibrationType::Default: Engine::Haptics::VibrateDefault(); break;
    case VibrationType::Pop: Engine::Haptics::Vibrate(50); break;
    case VibrationType::Peek: Engine::Haptics::Vibrate(100); break;
    case VibrationType::Nope: Engine::Haptics::VibrateReject(); break;
  }
  // Reached only by accepted requests; refused ones do not prolong the wait.
  canVibrateTime = Engine::Time::time() + delay;
}
