#pragma once
// The audio output: SDL_mixer opens the platform's sound device and decodes
// the clips; our own mixer (one callback on the audio thread) mixes the
// one-shots and the music in floating point, ramps every change of level,
// and ends in a peak limiter, so a dense moment can get loud but never clips.
// The audio module opens it when a runtime starts (never with --headless) and
// closes it when the runtime ends. Without a usable sound card the output
// falls back to SDL's silent dummy driver with one warning and everything
// keeps working.
//
// Game code plays sounds through AudioSource components and sets the master
// volume and the pause through AudioListener; music goes through PlayMusic.
// Requests are counted and remembered even when no device is open, so
// headless tests can check what would have been heard.
#include <cstdint>

#include "engine/Math.h"

namespace Engine {

class AudioClip;
class MusicTrack;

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

  // The output's sample rate and channel count (0 without a device).
  static int DeviceFrequency();
  static int DeviceChannels();

  // Master volume of the whole output, 0..1 (clamped).
  static void SetMasterVolume(float volume);
  static float MasterVolume();
  // Pauses everything that is playing, the music included, with a fade of a
  // few milliseconds (no click); everything resumes where it was. While
  // paused, new one-shots are dropped rather than queued, so nothing bursts
  // out on resume.
  static void SetPaused(bool paused);
  static bool IsPaused();

  // Music: one track loops at a time. PlayMusic crossfades to `track` over
  // fadeSeconds (null fades to silence); asking for the track that already
  // plays changes nothing, so it never restarts by accident.
  static void PlayMusic(MusicTrack* track, float fadeSeconds = 1.0f);
  static MusicTrack* CurrentMusic();
  // Starts the music asked for again (a track whose file has just arrived).
  static void RestartMusic(float fadeSeconds = 1.0f);
  // The music's level under the effects, 0..1 (ramped over 50 ms).
  static void SetMusicVolume(float volume);
  static float MusicVolume();
  // The music switch: muted music goes silent at once (a short ramp) and
  // keeps its place in the loop.
  static void SetMusicMuted(bool muted);
  static bool IsMusicMuted();

  // Starts `clip` once on a free voice (the oldest one is cut off when all
  // are busy), over whatever else is playing. volume 0..1, pan -1..1.
  // Returns false when the output is paused or the clip is null.
  static bool PlayOneShot(AudioClip* clip, float volume, float pan = 0, bool positional = false);
  // Stops every one-shot at once (the music goes on).
  static void StopAll();

  // Test seams: one-shots accepted since the runtime started, and the last.
  static int64_t PlayCount();
  static const AudioPlayRecord& LastPlay();

  // Test seams: the highest sample the limiter had to bring down (1 = full
  // scale; 0 when it never acted) and frames mixed since the device opened.
  static float LimiterPeak();
  static int64_t FramesMixed();

  // Number of one-shots mixed at once.
  static constexpr int kChannels = 32;
  // The limiter's ceiling: -1.5 dBFS.
  static constexpr float kCeiling = 0.8414f;

  // For the audio module: volume, pause, music and counters back to their
  // defaults.
  static void ResetState();
  // For AudioClip and MusicTrack: sounds whose mixer copies must be freed
  // before closing; untracking also stops whatever plays from that copy.
  static void TrackChunk(AudioClip* clip);
  static void UntrackChunk(AudioClip* clip);
  static void TrackMusic(MusicTrack* track);
  static void UntrackMusic(MusicTrack* track);
};

}  // namespace Engine
