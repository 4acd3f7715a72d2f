#pragma once
// The OpenGL entry points for the engine's GL code (window and renderer).
// Desktop builds load them through libepoxy (OpenGL 3.3 core, or ES 3.0 with
// CUBEDRIVE_GLES=1); the browser build calls WebGL 2 through Emscripten's
// OpenGL ES 3.0 headers, where there is no loader.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace Engine::GL {

// True on desktop OpenGL, false on OpenGL ES and WebGL.
inline bool IsDesktop() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return epoxy_is_desktop_gl();
#endif
}

// The context's version times ten (33 for 3.3); WebGL 2 is ES 3.0.
inline int Version() {
#ifdef __EMSCRIPTEN__
  return 30;
#else
  return epoxy_gl_version();
#endif
}

}  // namespace Engine::GL
