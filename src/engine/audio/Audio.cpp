#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Module.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/MusicTrack.h"

namespace Engine {

namespace {

// --- the mixer (its state is shared with the audio thread) -------------------

// A one-shot being played: frames in the output's format.
struct Voice {
  const void* owner = nullptr;  // the clip, to stop it when its copy goes
  const int16_t* data = nullptr;
  uint32_t frames = 0, pos = 0;
  float gain[2] = {0, 0};  // left, right
  uint64_t order = 0;      // start order: the lowest is cut first
};

// A music track looping, with its own crossfade gain.
struct MusicVoice {
  const MusicTrack* track = nullptr;
  const int16_t* data = nullptr;
  uint32_t frames = 0, pos = 0;
  float gain = 0, target = 0, step = 0;  // step: change per frame
};

// A level that moves towards its target by a fixed step per frame.
struct Ramp {
  float value = 1, target = 1, step = 1;
  void Set(float t, float seconds, int freq) {
    target = t;
    step = std::max(std::fabs(target - value) / std::max(seconds * float(freq), 1.0f), 1e-6f);
  }
  float Next() {
    if (value < target) value = std::min(target, value + step);
    else if (value > target) value = std::max(target, value - step);
    return value;
  }
};

constexpr int kMusicVoices = 3;
constexpr int kScratchFrames = 1024;
constexpr float kPauseFade = 0.012f;  // seconds
constexpr float kLevelFade = 0.05f;

struct Mixer {
  std::mutex lock;
  int freq = 44100, channels = 2;
  Voice voices[Audio::kChannels];
  uint64_t nextOrder = 1;
  MusicVoice music[kMusicVoices];
  Ramp master, musicBus, pause;
  bool paused = false;
  float limiterEnv = 0, limiterRelease = 0.9998f;
  float limiterPeak = 0;
  int64_t framesMixed = 0;
  float scratch[kScratchFrames * 8];
};
Mixer& M() {
  static Mixer m;
  return m;
}

// Mixes `frames` frames into `out` (interleaved, M().channels wide).
void MixBlock(Mixer& m, int16_t* out, int frames) {
  const int ch = m.channels;
  float* acc = m.scratch;
  std::fill(acc, acc + frames * ch, 0.0f);
  for (Voice& v : m.voices) {
    if (!v.data) continue;
    const uint32_t n = std::min<uint32_t>(uint32_t(frames), v.frames - v.pos);
    const int16_t* src = v.data + size_t(v.pos) * ch;
    if (ch == 1) {
      const float g = 0.5f * (v.gain[0] + v.gain[1]);
      for (uint32_t f = 0; f < n; ++f) acc[f] += src[f] * g;
    } else {
      for (uint32_t f = 0; f < n; ++f) {
        acc[f * ch] += src[f * ch] * v.gain[0];
        acc[f * ch + 1] += src[f * ch + 1] * v.gain[1];
      }
    }
    v.pos += n;
    if (v.pos >= v.frames) v = Voice{};
  }
  // The music bus: its level ramps per frame, each track's crossfade too.
  float* bus = acc + frames * ch;  // scratch room after the block (frames <= kScratchFrames)
  for (int f = 0; f < frames; ++f) bus[f] = m.musicBus.Next();
  for (MusicVoice& mv : m.music) {
    if (!mv.data) continue;
    for (int f = 0; f < frames; ++f) {
      if (mv.gain < mv.target) mv.gain = std::min(mv.target, mv.gain + mv.step);
      else if (mv.gain > mv.target) mv.gain = std::max(mv.target, mv.gain - mv.step);
      const float g = mv.gain * bus[f];
      const int16_t* src = mv.data + size_t(mv.pos) * ch;
      for (int c = 0; c < ch; ++c) acc[f * ch + c] += src[c] * g;
      if (++mv.pos >= mv.frames) mv.pos = 0;
    }
    if (mv.gain <= 0 && mv.target <= 0) mv = MusicVoice{};
  }
  // Master level, the pause fade, then the limiter: a peak follower with an
  // instant attack and a smooth release, so nothing ever passes the ceiling.
  for (int f = 0; f < frames; ++f) {
    const float g = m.master.Next() * m.pause.Next() / 32768.0f;
    float peak = 0;
    for (int c = 0; c < ch; ++c) {
      acc[f * ch + c] *= g;
      peak = std::max(peak, std::fabs(acc[f * ch + c]));
    }
    m.limiterEnv = std::max(peak, m.limiterEnv * m.limiterRelease);
    float lim = 1.0f;
    if (m.limiterEnv > Audio::kCeiling) {
      lim = Audio::kCeiling / m.limiterEnv;
      m.limiterPeak = std::max(m.limiterPeak, peak);
    }
    for (int c = 0; c < ch; ++c) {
      const float x = std::clamp(acc[f * ch + c] * lim, -1.0f, 1.0f);
      out[f * ch + c] = static_cast<int16_t>(std::lround(x * 32767.0f));
    }
  }
  m.framesMixed += frames;
}

// SDL_mixer's music hook: the whole mix is ours (no SDL_mixer channel plays).
void SDLCALL MixCallback(void*, Uint8* stream, int len) {
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  const int ch = m.channels;
  int frames = len / (2 * ch);
  auto* out = reinterpret_cast<int16_t*>(stream);
  while (frames > 0) {
    if (m.paused && m.pause.value <= 0) {
      // Fully paused: silence, and nothing moves on.
      std::memset(out, 0, size_t(frames) * 2 * ch);
      return;
    }
    const int n = std::min(frames, kScratchFrames / 2);
    MixBlock(m, out, n);
    out += n * ch;
    frames -= n;
  }
}

// --- the facade's own state (main thread) -----------------------------------

struct State {
  bool open = false;
  std::string driver;
  float masterVolume = 1;
  bool paused = false;
  int64_t playCount = 0;
  AudioPlayRecord last;
  MusicTrack* music = nullptr;
  float musicVolume = 1;
  bool musicMuted = false;
  std::vector<AudioClip*> clipsWithChunks;
  std::vector<MusicTrack*> tracksWithPcm;
};
State& S() {
  static State s;
  return s;
}

float MusicBusLevel(const State& s) { return s.musicMuted ? 0.0f : s.musicVolume; }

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
    Audio::ResetState();
    if (!headless) Audio::OpenDevice();
  }
  ~AudioModule() override { Audio::CloseDevice(); }
  // The music asked for is still downloading (the browser build): look for
  // it twice a second and start it the moment it is there.
  void EndFrame() override {
    MusicTrack* music = Audio::CurrentMusic();
    if (!music || !music->pending()) return;
    const float now = Time::unscaledTime();
    if (now < _nextLook) return;
    _nextLook = now + 0.5f;
    if (music->Arrive()) Audio::RestartMusic();
  }
  float _nextLook = 0;
  std::string StatsReport() override {
    const MusicTrack* music = Audio::CurrentMusic();
    return "audio: " + std::string(Audio::IsDeviceOpen() ? Audio::DriverName() : "no device") + ", " +
           std::to_string(Audio::PlayCount()) + " one-shots, music " + (music ? music->name() : std::string("off"));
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
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  if (format != AUDIO_S16SYS || channels < 1 || channels > 8) {
    Log::Error("audio: the output opened in a format the mixer cannot write; running silent");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  {
    Mixer& m = M();
    std::lock_guard<std::mutex> hold(m.lock);
    m.freq = freq;
    m.channels = channels;
    for (Voice& v : m.voices) v = Voice{};
    for (MusicVoice& mv : m.music) mv = MusicVoice{};
    m.master = Ramp{};
    m.master.value = m.master.target = s.masterVolume;
    m.musicBus = Ramp{};
    m.musicBus.value = m.musicBus.target = MusicBusLevel(s);
    m.pause = Ramp{};
    m.paused = s.paused;
    m.pause.value = m.pause.target = s.paused ? 0.0f : 1.0f;
    m.limiterEnv = 0;
    m.limiterPeak = 0;
    m.limiterRelease = std::exp(-1.0f / (0.15f * float(freq)));
    m.framesMixed = 0;
  }
  Mix_HookMusic(MixCallback, nullptr);
  const char* driver = SDL_GetCurrentAudioDriver();
  s.driver = driver ? driver : "";
  s.open = true;
  Log::Debug("audio: output open on the " + s.driver + " driver, " + std::to_string(freq) + " Hz, " +
             std::to_string(channels) + " channels");
  // Music asked for before the device opened starts now.
  if (MusicTrack* track = s.music) {
    s.music = nullptr;
    PlayMusic(track, 0.05f);
  }
  return true;
}

void Audio::CloseDevice() {
  State& s = S();
  if (!s.open) return;
  // Once the hook is gone, the audio thread no longer reads the mixer.
  Mix_HookMusic(nullptr, nullptr);
  {
    Mixer& m = M();
    std::lock_guard<std::mutex> hold(m.lock);
    for (Voice& v : m.voices) v = Voice{};
    for (MusicVoice& mv : m.music) mv = MusicVoice{};
  }
  // Clips and tracks outlive the runtime (the asset store frees them later):
  // free their output copies while the mixer still exists.
  while (!s.clipsWithChunks.empty()) s.clipsWithChunks.back()->ReleaseChunk();
  while (!s.tracksWithPcm.empty()) s.tracksWithPcm.back()->ReleasePcm();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.open = false;
  s.driver.clear();
}

bool Audio::IsDeviceOpen() { return S().open; }
const char* Audio::DriverName() { return S().driver.c_str(); }
int Audio::DeviceFrequency() { return S().open ? M().freq : 0; }
int Audio::DeviceChannels() { return S().open ? M().channels : 0; }

void Audio::SetMasterVolume(float volume) {
  State& s = S();
  s.masterVolume = Clamp01(volume);
  if (!s.open) return;
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  m.master.Set(s.masterVolume, kLevelFade, m.freq);
}
float Audio::MasterVolume() { return S().masterVolume; }

void Audio::SetPaused(bool paused) {
  State& s = S();
  if (s.paused == paused) return;
  s.paused = paused;
  if (!s.open) return;
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  m.paused = paused;
  m.pause.Set(paused ? 0.0f : 1.0f, kPauseFade, m.freq);
}
bool Audio::IsPaused() { return S().paused; }

void Audio::PlayMusic(MusicTrack* track, float fadeSeconds) {
  State& s = S();
  if (track == s.music) return;
  s.music = track;
  if (!s.open) return;
  uint32_t frames = 0;
  const int16_t* data = track ? track->DevicePcm(frames) : nullptr;
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  const float fadeFrames = std::max(fadeSeconds, 0.01f) * float(m.freq);
  for (MusicVoice& mv : m.music) {
    if (!mv.data) continue;
    mv.target = 0;
    mv.step = std::max(mv.gain / fadeFrames, 1e-6f);
  }
  if (!data || frames == 0) return;
  // A free voice, or the quietest one (it is fading out anyway).
  MusicVoice* slot = &m.music[0];
  for (MusicVoice& mv : m.music) {
    if (!mv.data) {
      slot = &mv;
      break;
    }
    if (mv.gain < slot->gain) slot = &mv;
  }
  *slot = MusicVoice{track, data, frames, 0, 0.0f, 1.0f, 1.0f / fadeFrames};
}
MusicTrack* Audio::CurrentMusic() { return S().music; }

void Audio::RestartMusic(float fadeSeconds) {
  State& s = S();
  MusicTrack* track = s.music;
  s.music = nullptr;
  PlayMusic(track, fadeSeconds);
}

void Audio::SetMusicVolume(float volume) {
  State& s = S();
  s.musicVolume = Clamp01(volume);
  if (!s.open) return;
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  m.musicBus.Set(MusicBusLevel(s), kLevelFade, m.freq);
}
float Audio::MusicVolume() { return S().musicVolume; }

void Audio::SetMusicMuted(bool muted) {
  State& s = S();
  s.musicMuted = muted;
  if (!s.open) return;
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  m.musicBus.Set(MusicBusLevel(s), kLevelFade, m.freq);
}
bool Audio::IsMusicMuted() { return S().musicMuted; }

bool Audio::PlayOneShot(AudioClip* clip, float volume, float pan, bool positional) {
  State& s = S();
  if (!clip || s.paused) return false;
  ++s.playCount;
  s.last = AudioPlayRecord{clip, Clamp01(volume), Clamp(pan, -1.0f, 1.0f), positional};
  if (!s.open) return true;
  Mix_Chunk* chunk = clip->Chunk();
  if (!chunk || chunk->alen == 0) return true;
  float left = s.last.volume, right = s.last.volume;
  if (positional && s.last.pan != 0) {
    // Constant loudness on the near side, the far side fades out.
    const float p = s.last.pan;
    left *= p > 0 ? 1 - p : 1.0f;
    right *= p < 0 ? 1 + p : 1.0f;
  }
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  // A free voice, else the oldest one is cut off: the least missed.
  Voice* slot = nullptr;
  for (Voice& v : m.voices) {
    if (!v.data) {
      slot = &v;
      break;
    }
    if (!slot || v.order < slot->order) slot = &v;
  }
  const uint32_t frames = chunk->alen / uint32_t(2 * m.channels);
  *slot = Voice{clip, reinterpret_cast<const int16_t*>(chunk->abuf), frames, 0, {left, right}, m.nextOrder++};
  return true;
}

void Audio::StopAll() {
  if (!S().open) return;
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  for (Voice& v : m.voices) v = Voice{};
}

int64_t Audio::PlayCount() { return S().playCount; }
const AudioPlayRecord& Audio::LastPlay() { return S().last; }

float Audio::LimiterPeak() {
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  return m.limiterPeak;
}
int64_t Audio::FramesMixed() {
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  return m.framesMixed;
}

void Audio::ResetState() {
  State& s = S();
  s.masterVolume = 1;
  s.paused = false;
  s.playCount = 0;
  s.last = {};
  s.music = nullptr;
  s.musicVolume = 1;
  s.musicMuted = false;
  if (s.open) {
    Mixer& m = M();
    std::lock_guard<std::mutex> hold(m.lock);
    m.master.Set(1, kLevelFade, m.freq);
    m.musicBus.Set(1, kLevelFade, m.freq);
    m.paused = false;
    m.pause.Set(1, kPauseFade, m.freq);
    for (MusicVoice& mv : m.music) mv = MusicVoice{};
  }
}

void Audio::TrackChunk(AudioClip* clip) { S().clipsWithChunks.push_back(clip); }
void Audio::UntrackChunk(AudioClip* clip) {
  auto& v = S().clipsWithChunks;
  v.erase(std::remove(v.begin(), v.end(), clip), v.end());
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  for (Voice& voice : m.voices)
    if (voice.owner == clip) voice = Voice{};
}

void Audio::TrackMusic(MusicTrack* track) { S().tracksWithPcm.push_back(track); }
void Audio::UntrackMusic(MusicTrack* track) {
  auto& v = S().tracksWithPcm;
  v.erase(std::remove(v.begin(), v.end(), track), v.end());
  if (S().music == track) S().music = nullptr;
  Mixer& m = M();
  std::lock_guard<std::mutex> hold(m.lock);
  for (MusicVoice& mv : m.music)
    if (mv.track == track) mv = MusicVoice{};
}

}  // namespace Engine
