#pragma once
// Decides when the window's focus and visibility changes pause or resume the
// application: paused while it has lost focus or is minimised/hidden,
// resumed when both are back. Each change is reported once, so the game's
// pause handlers (which save progress) never run twice in a row. Owned by
// the window; free of SDL so tests can drive it.
namespace Engine {

class FocusTracker {
 public:
  enum class Change { None, Pause, Resume };
  enum class Event { FocusLost, FocusGained, Minimized, Restored, Background, Foreground };

  Change On(Event e) {
    switch (e) {
      case Event::FocusLost: _focusLost = true; break;
      case Event::FocusGained: _focusLost = false; break;
      case Event::Minimized: _minimized = true; break;
      case Event::Restored: _minimized = false; break;
      // A phone going to the background: whatever the window says.
      case Event::Background: _background = true; break;
      case Event::Foreground: _background = false; break;
    }
    bool paused = _focusLost || _minimized || _background;
    if (paused == _paused) return Change::None;
    _paused = paused;
    return paused ? Change::Pause : Change::Resume;
  }
  bool paused() const { return _paused; }

 private:
  bool _focusLost = false, _minimized = false, _background = false, _paused = false;
};

}  // namespace Engine
