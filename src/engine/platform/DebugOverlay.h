#pragma once
// Draws the debug options panel (DebugPanel) with Dear ImGui over the frame.
// Owned by the window, made the first time the panel opens; engine-internal.
// Builds without Dear ImGui (CUBEDRIVE_NO_IMGUI, the browser) get a stand-in that
// draws nothing.
#include <memory>

struct SDL_Window;

namespace Engine {

class DebugOverlay {
 public:
  DebugOverlay(SDL_Window* window, void* glContext, bool gles);
  ~DebugOverlay();
  DebugOverlay(const DebugOverlay&) = delete;
  DebugOverlay& operator=(const DebugOverlay&) = delete;

  bool ok() const { return _ok; }
  // Gives the panel the event; true when the panel takes it (a pointer over
  // the panel), so the game does not also see it.
  bool HandleEvent(const void* sdlEvent);
  // Draws the panel into the current framebuffer when it is open.
  void Draw(int drawableWidth, int drawableHeight);

 private:
  bool _ok = false;
  bool _frameHadPanel = false;
  float _scale = 1;
};

}  // namespace Engine
