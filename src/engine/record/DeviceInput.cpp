/*
 * Passes each device event first to the recorder, if one is set, and then to the game through
 * Input, Runtime, Screen or DebugPanel. Positions and sizes are brought into range beforehand, so
 * both receive the same values. Panel requests wait in a queue until ApplyQueuedPanel turns them
 * into events for Apply, the entry that recorded events use too.
 */
#include "engine/record/DeviceInput.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Runtime.h"
#include "engine/Screen.h"
#include "engine/debug/DebugPanel.h"
#include "engine/record/Recording.h"
#include "engine/record/SessionRecorder.h"

namespace Engine {

using RecordFormat::kMaxPointerDistance;
using RecordFormat::kMaxScreenSide;

namespace {
// Not owned: it must be set back to null before the recorder is destroyed.
SessionRecorder* g_recorder = nullptr;

struct PanelRequest {
  std::string name;
  bool isSwitch = false;
  bool value = false;
};
// Built on first use, so it does not depend on the order in which static objects are initialized.
std::vector<PanelRequest>& PanelQueue() {
  static std::vector<PanelRequest> queue;
  return queue;
}

void Record(const RecordedEvent& e) {
  if (g_recorder) g_recorder->Add(e);
}

// What a device can report: a position within reach of the screen (a
// recording holds no other).
Vec2 Reachable(Vec2 p) {
  // NaN and infinity become 0, because clamp cannot put a NaN in order. ReadEvent refuses
  // positions beyond this limit, so one such value would make its frame unreadable.
  auto limit = [](float v) {
    return std::isfinite(v) ? std::clamp(v, -kMaxPointerDistance, kMaxPointerDistance) : 0.0f;
  };
  return {limit(p.x), limit(p.y)};
}

void Pointer(RecordedKind kind, Vec2 p) {
  RecordedEvent e;
  e.kind = kind;
  e.position = p;
  Record(e);
}
}  // namespace

void DeviceInput::SetRecorder(SessionRecorder* recorder) { g_recorder = recorder; }

void DeviceInput::Press(Vec2 position) {
  const Vec2 p = Reachable(position);
  Pointer(RecordedKind::Press, p);
  Input::QueuePress(p);
}

void DeviceInput::Move(Vec2 position) {
  const Vec2 p = Reachable(position);
  Pointer(RecordedKind::Move, p);
  Input::QueueMove(p);
}

void DeviceInput::Release(Vec2 position) {
  const Vec2 p = Reachable(position);
  Pointer(RecordedKind::Release, p);
  Input::QueueRelease(p);
}

void DeviceInput::KeyChange(Key key, bool down) {
  RecordedEvent e;
  e.kind = down ? RecordedKind::KeyDown : RecordedKind::KeyUp;
  e.key = key;
  Record(e);
  Input::QueueKey(key, down);
}

void DeviceInput::ApplicationPause(bool paused) {
  RecordedEvent e;
  e.kind = paused ? RecordedKind::Pause : RecordedKind::Resume;
  Record(e);
  if (Runtime* rt = Runtime::Current()) rt->SendApplicationPause(paused);
}

void DeviceInput::ScreenSize(int width, int height) {
  width = std::clamp(width, 1, kMaxScreenSide);
  height = std::clamp(height, 1, kMaxScreenSide);
  // Compared after clamping, so an unchanged size leaves no event in the recording.
  if (width == Screen::width() && height == Screen::height()) return;
  RecordedEvent e;
  e.kind = RecordedKind::Resize;
  e.width = width;
  e.height = height;
  Record(e);
  Screen::SetSize(width, height);
}

void DeviceInput::Quit() {
  RecordedEvent e;
  e.kind = RecordedKind::Quit;
  Record(e);
  if (Runtime* rt = Runtime::Current()) rt->RequestQuit(0);
}

void DeviceInput::QueuePanelPress(const std::string& name) { PanelQueue().push_back({name, false, false}); }

void DeviceInput::QueuePanelSwitch(const std::string& name, bool value) { PanelQueue().push_back({name, true, value}); }

void DeviceInput::ApplyQueuedPanel() {
  if (PanelQueue().empty()) return;
  // Taken first: an action may open or redraw the panel.
  std::vector<PanelRequest> requests;
  // Requests made while these run land in the emptied queue and wait for the next call, instead of
  // changing the vector being walked.
  requests.swap(PanelQueue());
  for (const PanelRequest& r : requests) {
    RecordedEvent e;
    e.kind = r.isSwitch ? RecordedKind::PanelSwitch : RecordedKind::PanelPress;
    e.name = r.name;
    e.value = r.value;
    Apply(e);
  }
}

// Uses the same calls as live input, so applied events are recorded again if a recorder is set.
// Panel events have no such call; they are recorded here before the action runs, so that events it
// causes come after them.
void DeviceInput::Apply(const RecordedEvent& e) {
  switch (e.kind) {
    case RecordedKind::Press: Press(e.position); break;
    case RecordedKind::Move: Move(e.position); break;
    case RecordedKind::Release: Release(e.position); break;
    case RecordedKind::KeyDown:
    case RecordedKind::KeyUp: KeyChange(e.key, e.kind == RecordedKind::KeyDown); break;
    case RecordedKind::Pause:
    case RecordedKind::Resume: ApplicationPause(e.kind == RecordedKind::Pause); break;
    case RecordedKind::Resize: ScreenSize(e.width, e.height); break;
    case RecordedKind::Quit: Quit(); break;
    case RecordedKind::PanelPress:
      Record(e);
      DebugPanel::Press(e.name);
      break;
    case RecordedKind::PanelSwitch:
      Record(e);
      DebugPanel::SetSwitch(e.name, e.value);
      break;
  }
}

}  // namespace Engine
