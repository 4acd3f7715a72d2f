#pragma once
// What differs when the game runs in a browser (the WebAssembly build). The
// page (src/engine/platform/web/shell.html) sizes the canvas, mounts the
// persistent folder on IndexedDB before main() and shows messages; the engine
// calls these at the points where the browser needs something the desktop
// does not. On the desktop every call is a no-op.
#include <cstdint>
#include <string>

namespace Engine::Web {

// True in the browser build.
constexpr bool kBrowser =
#ifdef __EMSCRIPTEN__
    true;
#else
    false;
#endif

// The canvas's size in CSS pixels (the page makes it fill the screen). Leaves
// the arguments alone on the desktop.
void CanvasCssSize(int& width, int& height);

// Copies the persistent folder (preferences and saves) to IndexedDB. Called by
// FileSystem after every atomic write, rename aside and delete. The copy runs
// in the background; calls while one runs are folded into one more copy.
void FlushPersistentData();

// The first frame is on the screen (the page hides its loading message).
void FirstFrameShown();

// A frame's work took `ms` (its Tick, timed on the page's clock): kept by the
// page for the last 32768 frames, by frame number, for whoever measures.
void FrameMeasured(int64_t frame, double ms);

// Plays a vibration pattern through the browser's vibration call: buzz,
// pause, buzz, ... in milliseconds. False where the browser has no such call
// (iOS, most desktop browsers) or turns it down; false on the desktop.
bool Vibrate(const int* pattern, int count);

// Shows a message over the canvas (a fatal error, the end of the game).
void ShowMessage(const std::string& text);

}  // namespace Engine::Web
