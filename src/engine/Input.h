#pragma once
// The primary pointer (first finger, or the left mouse button) and a few
// desktop keys. Backends and scripts queue events; the runtime applies them
// at the start of each frame, so every reader sees the same state for the
// whole frame. Positions are in pixels with the origin at the bottom left.
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace Engine {

// F1 opens the debug options panel, F2 saves the last 60 seconds of a kept
// recording (--record, --keep-recording), F5 reloads the designer data
// (testers). Recordings store a
// key's number: a new key goes at the end.
enum class Key : uint8_t { Escape, Space, Left, Right, Up, Down, Return, P, F1, F5, F2, Count };

enum class InputEventKind : uint8_t { Press, Release, Move, KeyDown, KeyUp };
struct InputEvent {
  InputEventKind kind;
  Vec2 position;
  Key key;
};
struct InputState {
  bool down = false, held = false, up = false;
  Vec2 position{0.0f}, previousPosition{0.0f};
  bool keyDown[static_cast<int>(Key::Count)] = {};
  bool keyHeld[static_cast<int>(Key::Count)] = {};
  bool events = false;  // any event applied at this frame's start
  std::vector<InputEvent> queue;
};

class Input {
 public:
  static bool GetPointerDown() { return s.down; }  // went down this frame
  static bool GetPointer() { return s.held; }      // is held this frame
  static bool GetPointerUp() { return s.up; }      // was released this frame
  static Vec2 pointerPosition() { return s.position; }
  static Vec2 pointerDelta() { return s.position - s.previousPosition; }
  static bool GetKeyDown(Key key) { return s.keyDown[static_cast<int>(key)]; }
  static bool GetKey(Key key) { return s.keyHeld[static_cast<int>(key)]; }
  // Any pointer or key event arrived for this frame (the runtime's idle pacing).
  static bool anyEventThisFrame() { return s.events; }

  // Queued by backends (SDL touch and mouse) and by scripted input (tests,
  // the autoplay bot). Applied at the next frame start, in order.
  static void QueuePress(Vec2 position);
  static void QueueRelease(Vec2 position);
  static void QueueMove(Vec2 position);
  static void QueueKey(Key key, bool down);

  // Called by the runtime once per frame, before any component runs.
  static void BeginFrame();
  static void Reset();

 private:
  using Kind = InputEventKind;
  using Event = InputEvent;
  using State = InputState;
  static inline State s;
};

}  // namespace Engine
