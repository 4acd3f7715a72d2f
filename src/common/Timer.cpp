/*
 * Measures time towards a duration, moved on by its owner's calls. Begin comes first, because a
 * new timer is Disabled and ticks count only while Running. Most ticks add a step through TickBy,
 * but TickRealTime overwrites the time spent, so mixing the two in one run loses the added steps.
 */
#include "common/Timer.h"

#include "engine/Math.h"
#include "engine/Time.h"

namespace Toolbox {

void Timer::Begin(float duration, bool realTime) {
  m_duration = duration;
  m_state = TimerState::Running;
  m_timer = 0;
  m_realTime = realTime;
  m_realTimeStarted = Engine::Time::unscaledTimeAsDouble();
}

void Timer::Pause() {
  if (m_state == TimerState::Running || m_state == TimerState::Elapsed) m_state = TimerState::Paused;
}

void Timer::Unpause() {
  if (m_state == TimerState::Paused) m_state = TimerState::Running;
}

void Timer::Tick() { TickBy(Engine::Time::deltaTime()); }
void Timer::TickUnscaled() { TickBy(Engine::Time::unscaledDeltaTime()); }
void Timer::TickFixed() { TickBy(Engine::Time::fixedDeltaTime()); }
// The fixed step is a setting, not a clock reading: time scale does not
// change it, so the unscaled form is the same step.
void Timer::TickFixedUnscaled() { TickBy(Engine::Time::fixedDeltaTime()); }

void Timer::TickBy(float deltaTime) {
  if (m_state != TimerState::Running) return;
  m_timer += deltaTime;
  // Strict: with a duration of 1, two steps of 0.5 still leave it Running.
  if (m_timer > m_duration) m_state = TimerState::Elapsed;
}

void Timer::TickRealTime() {
  if (m_state != TimerState::Running) return;
  // Subtracting as doubles keeps short spans exact even when the clock reading is large.
  m_timer = static_cast<float>(Engine::Time::unscaledTimeAsDouble() - m_realTimeStarted);
  if (m_timer > m_duration) m_state = TimerState::Elapsed;
}

float Timer::Progress() const {
  if (m_state == TimerState::Disabled || m_duration == 0) return 1.0f;
  return Engine::Clamp01(m_timer / m_duration);
}

}  // namespace Toolbox
