#pragma once
// The audio output: SDL_mixer on the platform's sound device. The audio
// module opens it when a runtime starts (never with --headless) and closes it
// when the runtime ends. Without a usable sound card the output falls back to
// SDL's silent dummy driver with one warning and everything keeps working.
//
// Game code plays sounds through AudioSource components and sets the master
// volume and the pause through AudioListener; this facade is what those two
// (and tests) use. Requests are counted even when no device is open, so
// headless tests can check what would have been heard.
#include <cstdint>

#include "engine/Math.h"

namespace Engine {

class AudioClip;

// The last one-shot the output accepted (a test seam; copied, never owned).
struct AudioPlayRecord {
  const AudioClip* clip = nullptr;
  float volume = 0;  // after the source's volume, before the master volume
  float pan = 0;     // -1 left .. 1 right
  bool positional = false;
};

class Audio {
 public:
  // Opens the device with SDL's chosen driver (SDL_AUDIODRIVER), falling back
  // to "dummy" with a warning. Returns false only when even that fails (an
  // error is logged; the game then runs silent). Opening twice does nothing.
  static bool OpenDevice();
  static void CloseDevice();
  static bool IsDeviceOpen();
  // The SDL driver in use ("pulseaudio", "alsa", "dummy", "disk"), or "".
  static const char* DriverName();

  // Master volume of the whole output, 0..1 (clamped).
  static void SetMasterVolume(float volume);
  static float MasterVolume();
  // Pauses everything that is playing; while paused, new one-shots are
  // dropped rather than queued, so nothing bursts out on resume.
  static void SetPaused(bool paused);
  static bool IsPaused();

  // Starts `clip` once on a free mixer channel (the oldest one is cut off when
  // all are busy), over whatever else is playing. volume 0..1, pan -1..1.
  // Returns false when the output is paused or the clip is null.
  static bool PlayOneShot(AudioClip* clip, float volume, float pan = 0, bool positional = false);
  // Stops every channel at once.
  static void StopAll();

  // Test seams: one-shots accepted since the runtime started, and the last.
  static int64_t PlayCount();
  static const AudioPlayRecord& LastPlay();

  // Number of channels mixed at once.
  static constexpr int kChannels = 32;

  // For the audio module: volume, pause and counters back to their defaults.
  static void ResetState();
  // For AudioClip: clips whose mixer copies must be freed before closing.
  static void TrackChunk(AudioClip* clip);
  static void UntrackChunk(AudioClip* clip);
};

}  // namespace Engine
