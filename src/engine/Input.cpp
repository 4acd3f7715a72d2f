/*
 * Holds pointer and key events in a queue until BeginFrame replays them in order into the state
 * for that frame.
 */
#include "engine/Input.h"

namespace Engine {

void Input::QueuePress(Vec2 p) { s.queue.push_back({Kind::Press, p, Key::Count}); }
void Input::QueueRelease(Vec2 p) { s.queue.push_back({Kind::Release, p, Key::Count}); }
void Input::QueueMove(Vec2 p) { s.queue.push_back({Kind::Move, p, Key::Count}); }
void Input::QueueKey(Key key, bool down) { s.queue.push_back({down ? Kind::KeyDown : Kind::KeyUp, {}, key}); }

void Input::BeginFrame() {
  s.down = s.up = false;
  // Saved before the replay, so the difference to position covers all of the frame's moves.
  s.previousPosition = s.position;
  for (bool& k : s.keyDown) k = false;
  s.events = !s.queue.empty();
  for (const Event& e : s.queue) {
    switch (e.kind) {
      case Kind::Press:
        s.position = e.position;
        // A repeated press only moves the position; a press and release queued together leave down
        // and up both true, held false.
        if (!s.held) {
          s.down = true;
          s.held = true;
        }
        break;
      case Kind::Release:
        s.position = e.position;
        if (s.held) {
          s.up = true;
          s.held = false;
        }
        break;
      case Kind::Move: s.position = e.position; break;
      case Kind::KeyDown:
        // A key-down repeated while the key is held does not count as a new press.
        if (!s.keyHeld[static_cast<int>(e.key)]) s.keyDown[static_cast<int>(e.key)] = true;
        s.keyHeld[static_cast<int>(e.key)] = true;
        break;
      case Kind::KeyUp: s.keyHeld[static_cast<int>(e.key)] = false; break;
    }
  }
  s.queue.clear();
}

// Also drops events still queued.
void Input::Reset() { s = State{}; }

}  // namespace Engine
