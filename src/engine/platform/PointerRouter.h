#pragma once
// Turns the platform's mouse and touch events into the one primary pointer
// of Input. Owned by the window; kept free of SDL so tests can drive it.
//
// - Only the first finger down is the pointer; other fingers are ignored
//   until it lifts (multi-touch is not used by the game).
// - A mouse click that the platform also reports as a touch (or a touch it
//   also reports as mouse clicks) is counted once: events flagged as
//   emulated from the other device are dropped.
// - While a finger holds the pointer, the real mouse is ignored, and the
//   other way round.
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

 private:
  enum class Owner : uint8_t { None, Mouse, Finger };
  Owner _owner = Owner::None;
  int64_t _finger = 0;
  Vec2 _last{0.0f};
};

}  // namespace Engine
