/*
 * Passes calls from the engine to the browser page through Emscripten. The page's hooks on Module
 * are tested before each call, so a missing one is skipped silently. In other builds the functions
 * do nothing and Vibrate returns false.
 */
#include "engine/platform/Web.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace Engine::Web {

#ifdef __EMSCRIPTEN__

void CanvasCssSize(int& width, int& height) {
  double w = 0, h = 0;
  // On failure or a size below one pixel the caller's values stay as they were.
  if (emscripten_get_element_css_size("#canvas", &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w >= 1 && h >= 1) {
    width = static_cast<int>(w);
    height = static_cast<int>(h);
  }
}

void FlushPersistentData() {
  // cubedriveSync is defined by the page's start-up script (pre.js).
  EM_ASM({
    if (Module.cubedriveSync) Module.cubedriveSync();
  });
}

void FirstFrameShown() {
  EM_ASM({
    if (Module.cubedriveFirstFrame) Module.cubedriveFirstFrame();
  });
}

void FrameMeasured(int64_t frame, double ms) {
  // The ring is made by the page's start-up script (pre.js).
  EM_ASM(
      {
        var ring = Module.cubedriveFrameMs;
        if (ring) {
          // The mask wraps the index only if the ring's length is a power of two: with 256
          // entries, frame 300 lands in slot 44.
          ring[$0 & (ring.length - 1)] = $1;
          Module.cubedriveLastFrame = $0;
        }
      },
      static_cast<int32_t>(frame), ms);
}

bool Vibrate(const int* pattern, int count) {
  // The pointer is a byte address, while HEAP32 is indexed in 4-byte ints: address 4096 starts at
  // element 1024.
  return EM_ASM_INT(
             {
               // No === or !== here: the formatter splits them (they are C++ tokens to it).
               if (typeof navigator == 'undefined' || typeof navigator.vibrate != 'function') return 0;
               var ms = [];
               for (var i = 0; i < $1; i++) ms.push(HEAP32[($0 >> 2) + i]);
               try {
                 return navigator.vibrate(ms) ? 1 : 0;
               } catch (e) {
                 // An exception counts as no vibration instead of reaching the engine.
                 return 0;
               }
             },
             pattern, count) != 0;
}

void ShowMessage(const std::string& text) {
  EM_ASM(
      {
        if (Module.cubedriveMessage) Module.cubedriveMessage(UTF8ToString($0));
      },
      text.c_str());
}

#else

void CanvasCssSize(int&, int&) {}
void FlushPersistentData() {}
void FirstFrameShown() {}
void FrameMeasured(int64_t, double) {}
bool Vibrate(const int*, int) { return false; }
void ShowMessage(const std::string&) {}

#endif

}  // namespace Engine::Web
