/*
 * Limits how often each haptic kind plays, using one shared table of last play times that Vibrate
 * writes and IsReady reads.
 */
#include "core/VibrationsController.h"

#include "core/App.h"
#include "core/Settings.h"
#include "engine/Time.h"

namespace BaseCore {

namespace {
size_t Index(Engine::HapticKind kind) {
  const int i = static_cast<int>(kind);
  // Keeps the table access in range: a kind numbered 12 shares slot 9, and so its delay, with kind
  // 9.
  return (i >= 0 && i < 10) ? static_cast<size_t>(i) : 9;
}
}  // namespace

bool VibrationsController::IsReady(Engine::HapticKind hapticType) {
  const size_t i = Index(hapticType);
  const float last = s_last[i];
  const float minDelay = App::VibrationSettings() ? App::VibrationSettings()->MinDelayByType : 0.05f;
  return minDelay <= Engine::Time::time() - last;
}

void VibrationsController::Vibrate(Engine::HapticKind hapticType) {
  const auto* system = App::SystemSettings();
  if (!system || !system->IsVibra || !IsReady(hapticType)) return;
  const size_t i = Index(hapticType);
  // Stamped only when a vibration plays, so refused requests do not lengthen the wait: after one
  // at 1.00 with a 0.05 delay, 1.03 is refused and 1.06 plays.
  s_last[i] = Engine::Time::time();
  Engine::Haptics::Play(hapticType);
}

void VibrationsController::ResetForTests() { s_last.fill(0); }

}  // namespace BaseCore
