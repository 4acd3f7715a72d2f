#pragma once
// A stopwatch that counts towards a duration. Its owner (a plain member of a
// component) starts it with Begin and advances it once per frame or physics
// step with one of the Tick calls; it never advances by itself. Only a
// Running timer advances, so counting stops at Elapsed.
#include <cstdint>

namespace Toolbox {

enum class TimerState { Disabled = 0, Running = 1, Elapsed = 2, Paused = 3 };

class Timer {
 public:
  void Begin(float duration, bool realTime = false);
  void Stop() { m_state = TimerState::Disabled; }
  void Pause();    // Running or Elapsed -> Paused
  void Unpause();  // Paused -> Running

  // TickBy the frame time, the unscaled frame time, the fixed step, or the
  // fixed step unscaled.
  void Tick();
  void TickUnscaled();
  void TickFixed();
  void TickFixedUnscaled();
  // Running only: adds the step; beyond the duration (strictly) it elapses.
  void TickBy(float deltaTime);
  // Running only: the real time since Begin. A pause does not hold it back:
  // after Unpause it shows the whole real time gone by.
  void TickRealTime();
  void AddTime(float duration) { m_duration += duration; }

  bool Elapsed() const { return m_state == TimerState::Elapsed; }
  TimerState State() const { return m_state; }
  float Duration() const { return m_duration; }
  float TimeSpent() const { return m_timer; }
  // 1 when Disabled or of zero duration, else the fraction spent, 0..1.
  float Progress() const;
  bool RealTime() const { return m_realTime; }

 private:
  TimerState m_state = TimerState::Disabled;
  float m_timer = 0;
  float m_duration = 0;
  bool m_realTime = false;  // recorded by Begin; the Tick call chosen decides the clock
  double m_realTimeStarted = 0;
};

}  // namespace Toolbox
