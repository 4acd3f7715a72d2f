#pragma once
// The player's input as the platform hands it to the game: pointer presses,
// moves and releases, keys, the application going to the background and
// coming back, the screen's size, closing the window and the testers' debug
// panel. The window reports every device event here (and nothing else does:
// the bot and tests queue their input on Input directly, as game code).
// Each event is applied at once and, while a session is recorded, written
// into the recording; a replay feeds the recorded events through the same
// calls at the same point of the frame (before the window's events), so the
// game sees them exactly as it did.
#include <string>

#include "engine/Input.h"
#include "engine/Math.h"

namespace Engine {

struct RecordedEvent;
class SessionRecorder;

class DeviceInput {
 public:
  static void Press(Vec2 position);
  static void Move(Vec2 position);
  static void Release(Vec2 position);
  static void KeyChange(Key key, bool down);
  // The application lost focus or went to the background (true), or came back.
  static void ApplicationPause(bool paused);
  static void ScreenSize(int width, int height);
  // The window was closed.
  static void Quit();

  // A press or a switch on the debug options panel. The panel is drawn (and
  // pressed) after the frame's play; what it asks for is applied at the next
  // frame's start, with that frame's other input.
  static void QueuePanelPress(const std::string& name);
  static void QueuePanelSwitch(const std::string& name, bool value);
  static void ApplyQueuedPanel();

  // A recorded event, as if the device had sent it (replays).
  static void Apply(const RecordedEvent& e);

  // Where events are recorded while a session is (null: nowhere).
  static void SetRecorder(SessionRecorder* recorder);
};

}  // namespace Engine
