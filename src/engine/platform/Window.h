#pragma once
// The desktop window: an SDL2 window in portrait with an OpenGL 3.3 core
// context, and the platform's events. A Module that exists only when the
// runtime has a display (not with --headless, and not when SDL cannot open a
// window: then the run continues without one and says so once).
//
// Every frame (BeginFrame) it pumps SDL's events: mouse and touch become the
// primary pointer (PointerRouter), a few keys become Input keys, focus loss
// and minimising pause the application, getting them back resumes it,
// closing the window quits; all of it through DeviceInput, which records it
// when the session is recorded. In a replay the recording's input stands in
// for the window's (only closing and sizing are taken). It also applies Application's vertical sync and
// Screen's sleep setting whenever they change. The renderer draws into its
// context and calls SwapBuffers.
#include <cstdint>
#include <memory>

#include "engine/Module.h"
#include "engine/platform/FocusTracker.h"
#include "engine/platform/PartialPresent.h"
#include "engine/platform/PointerRouter.h"

struct SDL_Window;

namespace Engine {

class DebugOverlay;
class Runtime;

class Window : public Module {
 public:
  explicit Window(Runtime& runtime);
  ~Window() override;

  // True once the window and its GL context exist.
  bool isOpen() const { return _window != nullptr; }
  int drawableWidth() const { return _drawW; }
  int drawableHeight() const { return _drawH; }
  void SwapBuffers();
  // Shows only a rectangle of the back buffer (pixels, origin bottom-left)
  // and keeps the back buffer as it is, where the platform can
  // (PartialPresent.h); a renderer that presents this way draws each frame
  // over the last one's picture, and swaps no more while it does.
  bool CanPresentPart() const { return _part.available(); }
  void PresentPart(int x, int y, int w, int h) { _part.Show(x, y, w, h); }
  // The debug options panel over the finished frame, when it is open; the
  // renderer calls it before a screenshot is read and the buffers swap.
  void DrawOverlay();
  // True once after the window was uncovered or resized: a renderer that
  // skips unchanged frames must draw the next one.
  bool TakeExposed() {
    bool e = _exposed;
    _exposed = false;
    return e;
  }

  void BeginFrame() override;

 private:
  bool Open();
  void ApplySettings();
  void Apply(FocusTracker::Change change);
  void HandleEvent(const void* raw);

  Runtime& _runtime;
  bool _replaying = false;
  SDL_Window* _window = nullptr;
  void* _context = nullptr;
  bool _gles = false;
  std::unique_ptr<DebugOverlay> _overlay;  // made when the panel first opens
  PartialPresent _part;
  int _drawW = 0, _drawH = 0;
  bool _exposed = true;
  int _appliedVSync = -99;
  int _appliedSleep = -99;
  FocusTracker _focus;
  PointerRouter _pointer;
};

}  // namespace Engine
