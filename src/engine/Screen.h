#pragma once
// The screen (window or headless surface) and application-wide settings the
// platform applies: frame rate, vertical sync, screen sleep.
#include <functional>
#include <string>

#include "engine/Math.h"

namespace Engine {

class Screen {
 public:
  static constexpr int kNeverSleep = -1;
  static int width() { return s_width; }
  static int height() { return s_height; }
  static float aspect() { return s_height > 0 ? static_cast<float>(s_width) / static_cast<float>(s_height) : 1.0f; }
  static int sleepTimeout() { return s_sleepTimeout; }
  static void SetSleepTimeout(int value) { s_sleepTimeout = value; }
  // Set by the window (or the headless surface) when its size changes.
  static void SetSize(int w, int h) { s_width = w, s_height = h; }

 private:
  static inline int s_width = 540;
  static inline int s_height = 960;
  static inline int s_sleepTimeout = -2;  // the platform's default
};

class Application {
 public:
  // Frames per second the loop aims for when vertical sync is off; 0 or
  // below means as fast as possible.
  static int targetFrameRate() { return s_targetFrameRate; }
  static void SetTargetFrameRate(int fps) { s_targetFrameRate = fps; }
  static int vSyncCount() { return s_vSyncCount; }
  static void SetVSyncCount(int count) { s_vSyncCount = count; }
  // Still screens: the game says when one shows (the menu, the pause
  // pop-up, an end panel). Then the loop slows to idleFrameRate once no
  // input has come for a moment (kIdleAfterInput), and the renderer presents
  // a new picture only when something drawn changed (see Renderer.h).
  static bool idleScreen() { return s_idleScreen; }
  static void SetIdleScreen(bool idle) { s_idleScreen = idle; }
  // Frames per second on a still screen (designer data); 0 or below: no slowing.
  static int idleFrameRate() { return s_idleFrameRate; }
  static void SetIdleFrameRate(int fps) { s_idleFrameRate = fps; }
  // Real seconds after the last input during which a still screen keeps the
  // full rate (a press's spring, a pop-up it opens).
  static constexpr float kIdleAfterInput = 0.5f;
  // Every frame drawn in full at the full rate, still screen or not: the
  // developer switch CUBEDRIVE_REDRAW_ALWAYS=1 (read at start), for
  // comparing pictures and costs with the skipping.
  static bool redrawAlways() { return s_redrawAlways; }
  static void SetRedrawAlways(bool on) { s_redrawAlways = on; }
  static bool isMobilePlatform();
  // Ends the frame loop after the current frame.
  static void Quit(int exitCode = 0);
  // The device's browser (SDL's URL opener, no shell); false when it cannot
  // be opened. Callers check the address first: this opens what it is given.
  static bool OpenURL(const std::string& url);
  // Stands in for the platform's opener (tests); an empty one restores it.
  static void SetOpenURLHandler(std::function<bool(const std::string&)> handler);
  // The device's memory in megabytes (0 when the platform cannot say).
  static int systemMemorySize();
  // Pretends the device has this much memory (tests); below 0 restores it.
  static void SetSystemMemorySizeOverride(int megabytes) { s_memoryOverride = megabytes; }

 private:
  static inline int s_targetFrameRate = -1;
  static inline int s_vSyncCount = 0;
  static inline bool s_idleScreen = false;
  static inline bool s_redrawAlways = false;
  static inline int s_idleFrameRate = 30;
  static inline int s_memoryOverride = -1;
};

}  // namespace Engine
