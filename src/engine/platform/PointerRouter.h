#pragma once
// Turns the platform's mouse and touch events into the one primary pointer
// of Input (through DeviceInput, so that it is recorded). Owned by the
// window; kept free of SDL so tests can drive it.
//
// - Only the first finger down is the pointer; other fingers are ignored
//   until it lifts (multi-touch is not used by the game).
// - A mouse click that the platform also reports as a touch (or a touch it
//   also reports as mouse clicks) is counted once: events flagged as
//   emulated from the other device are dropped.
// - While a finger holds the pointer, the real mouse is ignored, and the
//   other way round.
// - While the autoplay bot plays, it is the only pointer (it queues its own
//   presses): the devices are not routed at all. Otherwise the X pointer
//   entering the window (another window closing over it, a hand on the
//   mouse) moved the bot's finger, and a seeded rendered run went another
//   way than the same run headless.
// Positions are in pixels with the origin at the bottom left.
#include <cstdint>

#include "engine/Math.h"

namespace Engine {

class PointerRouter {
 public:
  enum class Phase : uint8_t { Down, Move, Up };

  void Mouse(Phase phase, Vec2 position, bool emulatedFromTouch);
  void Finger(Phase phase, int64_t fingerId, Vec2 position, bool emulatedFromMouse);
  // The window lost focus: a held pointer is released where it last was.
  void Cancel();
  void SetDevicesIgnored(bool ignored) { _ignored = ignored; }

 private:
  enum class Owner : uint8_t { None, Mouse, Finger };
  Owner _owner = Owner::None;
  int64_t _finger = 0;
  Vec2 _last{0.0f};
  bool _ignored = false;
};

}  // namespace Engine
