/*
 * Looks up Mesa's GLX call for copying a rectangle of the back buffer to the window, and presents
 * through it. Open stores the call only after every check has passed, together with the display
 * and window it needs; until then Show does nothing.
 */
#include "engine/platform/PartialPresent.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>

namespace Engine {

bool PartialPresent::Open(SDL_Window* window) {
  _copy = nullptr;
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
  SDL_SysWMinfo info;
  // SDL reads this version to know the struct layout, so it must be set before the query.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // Only for a GLX context (SDL may have made an EGL one).
  using CurrentContext = void* (*)();
  using Extensions = const char* (*)(Display*, int);
  auto current = reinterpret_cast<CurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
  auto extensions = reinterpret_cast<Extensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  void* copy = SDL_GL_GetProcAddress("glXCopySubBufferMESA");
  if (!current || !extensions || !copy || !current()) return false;
  Display* display = info.info.x11.display;
  const char* list = extensions(display, DefaultScreen(display));
  const char* name = "GLX_MESA_copy_sub_buffer";
  const size_t n = std::strlen(name);
  bool listed = false;
  // Accepts whole names only: a longer extension name that merely contains this one fails the
  // space or end test, and the search goes on.
  for (const char* at = list ? std::strstr(list, name) : nullptr; at && !listed; at = std::strstr(at + 1, name))
    listed = (at == list || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0');
  if (!listed) return false;
  _display = display;
  _drawable = info.info.x11.window;
  _copy = reinterpret_cast<void (*)(void*, unsigned long, int, int, int, int)>(copy);
  return true;
#else
  (void)window;
  return false;
#endif
}

void PartialPresent::Show(int x, int y, int w, int h) const {
  if (_copy && w > 0 && h > 0) _copy(_display, _drawable, x, y, w, h);
}

}  // namespace Engine
