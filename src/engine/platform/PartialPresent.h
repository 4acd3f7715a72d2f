#pragma once
// Showing only part of a finished frame: where the platform can copy a
// rectangle of the back buffer to the window and leave the back buffer as it
// is (X11 with GLX_MESA_copy_sub_buffer, which Mesa's software GL under Xvfb
// has), a frame that changed in one place draws and shows only that place.
// Elsewhere (Wayland, EGL, the browser) nothing is available and frames are
// swapped whole. Engine-internal: the window owns one.
struct SDL_Window;

namespace Engine {

class PartialPresent {
 public:
  // For a window whose GL context is current; false when the platform cannot.
  bool Open(SDL_Window* window);
  bool available() const { return _copy != nullptr; }
  // Shows the rectangle (GL window coordinates: pixels, origin bottom-left).
  void Show(int x, int y, int w, int h) const;

 private:
  void* _display = nullptr;
  unsigned long _drawable = 0;
  void (*_copy)(void* display, unsigned long drawable, int x, int y, int w, int h) = nullptr;
};

}  // namespace Engine
