/*
 * Runs the SDL_mixer output and starts one-shot sounds on it. One function-local State holds the
 * device status, volume, pause and play counters; AudioModule resets it, opens the device unless
 * headless and closes it at the end. A play request is recorded first and reaches a mixer channel
 * only if a device is open and the clip decodes. Clips report their mixer copies through
 * TrackChunk() so that CloseDevice() can have them freed before the mixer goes.
 */
#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Module.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioClip.h"

namespace Engine {

namespace {
struct State {
  bool open = false;
  std::string driver;
  float masterVolume = 1;
  bool paused = false;
  int64_t playCount = 0;
  AudioPlayRecord last;
  std::vector<AudioClip*> clipsWithChunks;
};
State& S() {
  static State s;
  return s;
}

// MIX_MAX_VOLUME is 128, so 0.5 becomes 64.
int MixerVolume(float v) { return static_cast<int>(std::lround(Clamp01(v) * MIX_MAX_VOLUME)); }

bool OpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // 44.1 kHz stereo, 1024-frame buffers (23 ms): low enough latency for hits.
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    // Undoes the init above, so a failed attempt leaves no audio subsystem reference behind for
    // the retry.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// Owns the output for one runtime: opens it unless headless.
class AudioModule final : public Module {
 public:
  explicit AudioModule(bool headless) {
    // Reset comes first so that a volume or pause left by an earlier runtime does not carry into
    // the newly opened output.
    Audio::ResetState();
    if (!headless) Audio::OpenDevice();
  }
  ~AudioModule() override { Audio::CloseDevice(); }
  std::string StatsReport() override {
    return "audio: " + std::string(Audio::IsDeviceOpen() ? Audio::DriverName() : "no device") + ", " +
           std::to_string(Audio::PlayCount()) + " one-shots";
  }
};

ModuleRegistrar g_audioModule("audio", 60, [](Runtime& rt) -> std::unique_ptr<Module> {
  return std::make_unique<AudioModule>(rt.options().headless);
});
}  // namespace

bool Audio::OpenDevice() {
  State& s = S();
  if (s.open) return true;
  bool ok = OpenMixer();
  if (!ok) {
    // No sound card (or a driver that cannot open): keep running on SDL's
    // silent driver so that timing and mixing behave as with sound.
    std::string why = SDL_GetError();
    const char* previous = SDL_getenv("SDL_AUDIODRIVER");
    std::string saved = previous ? previous : "";
    // The override lasts for this one retry; the old value, copied because the pointer may not
    // survive the overwrite, is put back afterwards.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ok = OpenMixer();
    if (previous) SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    if (ok) Log::Warning("audio: no usable sound device (" + why + "); running silent on the dummy driver");
  }
  if (!ok) {
    Log::Error(std::string("audio: cannot open any audio output: ") + SDL_GetError());
    return false;
  }
  Mix_AllocateChannels(kChannels);
  Mix_MasterVolume(MixerVolume(s.masterVolume));
  const char* driver = SDL_GetCurrentAudioDriver();
  s.driver = driver ? driver : "";
  s.open = true;
  Log::Debug("audio: output open on the " + s.driver + " driver");
  return true;
}

void Audio::CloseDevice() {
  State& s = S();
  if (!s.open) return;
  // Stops playback before the clips' sample data is freed. The loop below ends because
  // ReleaseChunk() takes its clip off the list through UntrackChunk().
  Mix_HaltChannel(-1);
  // Clips outlive the runtime (the asset store frees them later): free their
  // mixer copies while the mixer still exists.
  while (!s.clipsWithChunks.empty()) s.clipsWithChunks.back()->ReleaseChunk();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.open = false;
  s.driver.clear();
}

bool Audio::IsDeviceOpen() { return S().open; }
// The pointer goes into State's string and is good only until the device is closed or opened
// again.
const char* Audio::DriverName() { return S().driver.c_str(); }

void Audio::SetMasterVolume(float volume) {
  State& s = S();
  s.masterVolume = Clamp01(volume);
  if (s.open) Mix_MasterVolume(MixerVolume(s.masterVolume));
}
float Audio::MasterVolume() { return S().masterVolume; }

void Audio::SetPaused(bool paused) {
  State& s = S();
  if (s.paused == paused) return;
  s.paused = paused;
  if (!s.open) return;
  if (paused) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}
bool Audio::IsPaused() { return S().paused; }

bool Audio::PlayOneShot(AudioClip* clip, float volume, float pan, bool positional) {
  State& s = S();
  if (!clip || s.paused) return false;
  // Counted and recorded before the device checks, so a request with no device or an undecodable
  // clip still returns true.
  ++s.playCount;
  s.last = AudioPlayRecord{clip, Clamp01(volume), Clamp(pan, -1.0f, 1.0f), positional};
  if (!s.open) return true;
  Mix_Chunk* chunk = clip->Chunk();
  if (!chunk) return true;
  int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel < 0) {
    // Every channel is busy: the oldest sound is the least missed.
    int oldest = Mix_GroupOldest(-1);
    if (oldest >= 0) {
      Mix_HaltChannel(oldest);
      channel = Mix_PlayChannel(oldest, chunk, 0);
    }
  }
  if (channel < 0) return true;
  // Set on each play, because a channel keeps the volume of its previous sound.
  Mix_Volume(channel, MixerVolume(volume));
  if (positional && s.last.pan != 0) {
    // Constant loudness on the near side, the far side fades out.
    float p = s.last.pan;
    // Pan 0.5 gives left 128 and right 255; pan -1 gives left 255 and right 0.
    auto left = static_cast<Uint8>(std::lround(255 * (p > 0 ? 1 - p : 1.0f)));
    auto right = static_cast<Uint8>(std::lround(255 * (p < 0 ? 1 + p : 1.0f)));
    Mix_SetPanning(channel, left, right);
  }
  return true;
}

void Audio::StopAll() {
  if (S().open) Mix_HaltChannel(-1);
}

int64_t Audio::PlayCount() { return S().playCount; }
const AudioPlayRecord& Audio::LastPlay() { return S().last; }

void Audio::ResetState() {
  State& s = S();
  s.masterVolume = 1;
  s.paused = false;
  s.playCount = 0;
  s.last = {};
  if (s.open) {
    Mix_MasterVolume(MIX_MAX_VOLUME);
    Mix_Resume(-1);
  }
}

// A clip is listed only while it holds a chunk; CloseDevice() relies on that to empty the list.
void Audio::TrackChunk(AudioClip* clip) { S().clipsWithChunks.push_back(clip); }
void Audio::UntrackChunk(AudioClip* clip) {
  auto& v = S().clipsWithChunks;
  v.erase(std::remove(v.begin(), v.end(), clip), v.end());
}

}  // namespace Engine
