/*
 * Keeps the enabled listeners in the order they were enabled and passes the static volume and
 * pause calls on to Audio.
 */
#include "engine/audio/AudioListener.h"

#include <vector>

#include "engine/audio/Audio.h"

namespace Engine {

namespace {
// Enabled listeners, oldest first; the last one is heard from.
std::vector<Ref<AudioListener>>& Listeners() {
  static std::vector<Ref<AudioListener>> v;
  return v;
}
}  // namespace

CD_REGISTER_COMPONENT(AudioListener);

void AudioListener::OnEnable() { Listeners().push_back(Ref<AudioListener>(this)); }

void AudioListener::OnDisable() {
  auto& v = Listeners();
  // Also sweeps out refs that have gone null.
  std::erase_if(v, [this](const Ref<AudioListener>& r) { return !r || r.Get() == this; });
}

// With A enabled before B, B is heard; once B is disabled, A is again. Null refs at the end are
// dropped on the way.
AudioListener* AudioListener::Current() {
  auto& v = Listeners();
  while (!v.empty() && !v.back()) v.pop_back();
  return v.empty() ? nullptr : v.back().Get();
}

void AudioListener::SetVolume(float volume) { Audio::SetMasterVolume(volume); }
float AudioListener::volume() { return Audio::MasterVolume(); }
void AudioListener::SetPause(bool paused) { Audio::SetPaused(paused); }
bool AudioListener::pause() { return Audio::IsPaused(); }

}  // namespace Engine
