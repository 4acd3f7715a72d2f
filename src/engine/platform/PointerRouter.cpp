/*
 * Merges mouse and finger events into one stream of presses, moves and releases for DeviceInput.
 * _owner records which device holds the pointer: a press is taken only while nobody holds it, and
 * a release only from the holder, so no release goes out without its press.
 */
#include "engine/platform/PointerRouter.h"

#include "engine/Log.h"
#include "engine/record/DeviceInput.h"

namespace Engine {

namespace {
// --log-level debug traces presses and releases (the window check script reads them).
void Trace(const char* what, Vec2 p) {
  if (Log::Level() > LogLevel::Debug) return;
  Log::Debug(std::string("pointer ") + what + " at " + std::to_string(static_cast<int>(p.x)) + "," +
             std::to_string(static_cast<int>(p.y)));
}
}  // namespace

void PointerRouter::Mouse(Phase phase, Vec2 p, bool emulatedFromTouch) {
  if (emulatedFromTouch || _ignored) return;
  switch (phase) {
    case Phase::Down:
      if (_owner != Owner::None) return;
      _owner = Owner::Mouse;
      DeviceInput::Press(p);
      Trace("down", p);
      break;
    case Phase::Move:
      // Hover moves the pointer too (desktop), unless a finger owns it.
      if (_owner == Owner::Finger) return;
      DeviceInput::Move(p);
      break;
    case Phase::Up:
      if (_owner != Owner::Mouse) return;
      _owner = Owner::None;
      DeviceInput::Release(p);
      Trace("up", p);
      break;
  }
  // Events turned away above return early, so this stays the last accepted position, which Cancel
  // releases at.
  _last = p;
}

void PointerRouter::Finger(Phase phase, int64_t fingerId, Vec2 p, bool emulatedFromMouse) {
  if (emulatedFromMouse || _ignored) return;
  switch (phase) {
    case Phase::Down:
      if (_owner != Owner::None) return;
      _owner = Owner::Finger;
      _finger = fingerId;
      DeviceInput::Press(p);
      Trace("down", p);
      break;
    case Phase::Move:
      if (_owner != Owner::Finger || fingerId != _finger) return;
      DeviceInput::Move(p);
      break;
    case Phase::Up:
      if (_owner != Owner::Finger || fingerId != _finger) return;
      _owner = Owner::None;
      DeviceInput::Release(p);
      Trace("up", p);
      break;
  }
  _last = p;
}

void PointerRouter::Cancel() {
  // _ignored is not checked, so a press held when the devices became ignored can still be
  // released. The device's own later release is then dropped, as nobody owns the pointer.
  if (_owner == Owner::None) return;
  _owner = Owner::None;
  DeviceInput::Release(_last);
}

}  // namespace Engine
