/*
 * Plays short effects by SoundClip value. A request passes through ClipFor, which finds the base
 * clip by its Slot, then the cool-down check, then PickTake, which may swap in another take and
 * lower the volume, and ends as a one-shot on the flat or the positional source. Both play methods
 * share one cool-down time per clip, so an effect just played flat also holds back its positional
 * request. The sound switch is applied separately, by pausing the whole audio output.
 */
#include "services/SoundProvider.h"

#include <string>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/SystemSettings.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "services/ListenerPosition.h"

CD_REGISTER_COMPONENT(SoundProvider);
CD_REGISTER_COMPONENT(ListenerPosition);

// The argument only selects the overload. The table is built on the first call, and its names and
// numbers must be kept in step with SoundClip by hand.
const Engine::EnumInfo& DescribeEnum(SoundClip) {
  static const Engine::EnumInfo info = Engine::MakeEnumInfo("SoundClip", {{"Ball", 0},
                                                                          {"BallHit", 1},
                                                                          {"BlockCrash", 2},
                                                                          {"Laser", 3},
                                                                          {"TankDie", 4},
                                                                          {"None", 5},
                                                                          {"PowerUp", 6},
                                                                          {"Boss", 7},
                                                                          {"Win", 8},
                                                                          {"Lose", 9},
                                                                          {"Button", 10},
                                                                          {"Coin", 11},
                                                                          {"BossHit", 12},
                                                                          {"BossShot", 13},
                                                                          {"BossTell", 14},
                                                                          {"BossDown", 15},
                                                                          {"ThornLand", 16},
                                                                          {"Denied", 17}});
  return info;
}

void SoundVariation::Reflect(Engine::ClassBuilder<SoundVariation>& b) {
  b.Field("clip", &SoundVariation::clip)
      .Field("clips", &SoundVariation::clips)
      .Field("rising", &SoundVariation::rising)
      .Field("restartAfter", &SoundVariation::restartAfter)
      .Field("volumeSpread", &SoundVariation::volumeSpread);
}

void SoundProvider::Reflect(Engine::ClassBuilder<SoundProvider>& b) {
  b.Field("globalVolume2d", &SoundProvider::globalVolume2d)
      .Field("globalVolume3d", &SoundProvider::globalVolume3d)
      .Field("_audioSource2D", &SoundProvider::_audioSource2D)
      .Field("_audioSource3D", &SoundProvider::_audioSource3D)
      .Field("_audioClips", &SoundProvider::_audioClips)
      .Field("_variations", &SoundProvider::_variations)
      .Method("SetSound", &SoundProvider::SetSound)
      .Method("SetVolume3D", &SoundProvider::SetVolume3D);
}

void SoundProvider::Awake() {
  // The first live provider keeps the slot.
  if (!BaseCore::Controllers::SoundProvider) BaseCore::Controllers::SoundProvider = this;
  _canPlayTime.assign(_audioClips.size(), 0.0f);
  _warned.assign(_audioClips.size(), false);
  // Take -1 means nothing has been played yet, and the time far in the past makes the first
  // request of a rising variation count as coming after a rest, so it starts at take 0.
  _lastTake.assign(_variations.size(), -1);
  _lastTakeTime.assign(_variations.size(), -1e9f);
}

void SoundProvider::Start() { SetSound(); }

void SoundProvider::OnEnable() {
  BaseCore::Events::OnToggleSoundChanged.Subscribe(this, &SoundProvider::ToggleSoundChanged);
}
void SoundProvider::OnDisable() {
  BaseCore::Events::OnToggleSoundChanged.Unsubscribe(this, &SoundProvider::ToggleSoundChanged);
}

// The event carries the new switch; the settings hold the same value by now.
void SoundProvider::ToggleSoundChanged(bool value) { Engine::AudioListener::SetPause(!value); }

bool SoundProvider::_canPlay() const {
  const BaseCore::SystemSettings* system = BaseCore::App::SystemSettings();
  return system && system->IsSounds;
}

// Reads the switch from the settings, so missing settings pause the output too, whereas
// ToggleSoundChanged trusts the value the event carries.
void SoundProvider::SetSound() { Engine::AudioListener::SetPause(!_canPlay()); }

void SoundProvider::SetVolume3D(float volume) { Engine::AudioListener::SetVolume(volume); }

// A non-null result also guarantees that _canPlayTime has an entry for the clip, even if
// _audioClips has grown since Awake. Both play methods index it without a check of their own, so
// they must call this first.
Engine::AudioClip* SoundProvider::ClipFor(SoundClip soundClip) {
  const int slot = Slot(soundClip);
  if (slot < 0) return nullptr;
  const auto i = static_cast<size_t>(slot);
  if (i < _audioClips.size() && _audioClips[i]) {
    if (_canPlayTime.size() < _audioClips.size()) _canPlayTime.resize(_audioClips.size(), 0.0f);
    return _audioClips[i];
  }
  // A scene whose list is short or has gaps: silent, said once per clip.
  if (_warned.size() <= i) _warned.resize(i + 1, false);
  if (!_warned[i]) {
    _warned[i] = true;
    const char* name = Engine::EnumName(soundClip);
    Engine::Log::Warning("SoundProvider on \"" + gameObject()->name() + "\": _audioClips has no clip for " +
                         std::string(name ? name : "?"));
  }
  return nullptr;
}

int SoundProvider::Slot(SoundClip soundClip) {
  // None and values outside the enumeration name no clip.
  const int value = static_cast<int>(soundClip);
  // None takes up a number without having a clip, so the highest valid value equals
  // kSoundClipCount itself, not one less.
  if (value < 0 || value > kSoundClipCount || soundClip == SoundClip::None) return -1;
  // Values after None move down by one to close its gap: TankDie 4 stays 4, PowerUp 6 becomes 5
  // and Denied 17 becomes 16.
  return value < static_cast<int>(SoundClip::None) ? value : value - 1;
}

void SoundProvider::PlaySound2D(SoundClip soundClip, float volume) {
  if (soundClip == SoundClip::None || !_canPlay()) return;
  Engine::AudioClip* clip = ClipFor(soundClip);
  if (!clip) return;
  auto i = static_cast<size_t>(Slot(soundClip));
  float now = Engine::Time::time();
  // A request refused here returns before PickTake, so it does not use up a turn of the takes.
  if (!(now > _canPlayTime[i])) return;  // cooling down
  // The base clip sets the cool-down, whichever take is played: with a 2 second clip started at
  // time 10, the next request must come after 11.
  _canPlayTime[i] = now + clip->length() * 0.5f;
  float scale = 1;
  Engine::AudioClip* take = PickTake(soundClip, clip, scale);
  if (Engine::AudioSource* source = _audioSource2D.Get()) source->PlayOneShot(take, globalVolume2d * volume * scale);
}

// The first variation that names the effect and has takes decides; later ones for the same effect
// are never reached. Without a match the base clip plays at full scale.
Engine::AudioClip* SoundProvider::PickTake(SoundClip soundClip, Engine::AudioClip* clip, float& volumeScale) {
  volumeScale = 1;
  for (size_t v = 0; v < _variations.size(); ++v) {
    const SoundVariation& var = _variations[v];
    if (var.clip != soundClip || var.clips.empty()) continue;
    if (_lastTake.size() < _variations.size()) {
      _lastTake.resize(_variations.size(), -1);
      _lastTakeTime.resize(_variations.size(), -1e9f);
    }
    const int n = static_cast<int>(var.clips.size());
    const float now = Engine::Time::time();
    int take;
    if (var.rising) {
      // With four takes and restartAfter 0.8, a request 0.5 seconds after take 2 gets take 3, the
      // next quick one wraps round to 0, and a gap of more than 0.8 starts again at 0.
      take = now - _lastTakeTime[v] > var.restartAfter ? 0 : (_lastTake[v] + 1) % n;
    } else if (n == 1) {
      take = 0;
    } else {
      // Any take but the last one.
      take = _takes.Range(0, n - 1);  // 0 .. n - 2
      // The draw covers one value fewer than there are takes, and stepping over the last take
      // fills the gap: with three takes and take 1 played last, 0 stays 0 and 1 becomes 2.
      if (take >= _lastTake[v] && _lastTake[v] >= 0) ++take;
    }
    _lastTake[v] = take;
    _lastTakeTime[v] = now;
    // A spread of 0.2 gives a scale between 0.8 and 1. The clamp keeps a spread above 1 from
    // making the volume negative.
    if (var.volumeSpread > 0) volumeScale = 1 - Engine::Clamp01(var.volumeSpread) * _takes.Value();
    Engine::AudioClip* chosen = var.clips[static_cast<size_t>(take)];
    // An empty entry in the list falls back to the base clip but still counts as this turn's take.
    return chosen ? chosen : clip;
  }
  return clip;
}

// The provider moves even when nothing is played. The result is the state before this call, so the
// request that starts the clip returns true; with sounds off no cool-down begins, and a free clip
// keeps returning true.
bool SoundProvider::PlaySound3D(SoundClip soundClip, const Engine::Vec3& position, float volume) {
  transform()->SetPosition(position);
  if (soundClip == SoundClip::None) return false;
  Engine::AudioClip* clip = ClipFor(soundClip);
  if (!clip) return false;
  auto i = static_cast<size_t>(Slot(soundClip));
  float now = Engine::Time::time();
  bool free = now > _canPlayTime[i];
  if (free && _canPlay()) {
    _canPlayTime[i] = now + clip->length() * 0.5f;
    float scale = 1;
    Engine::AudioClip* take = PickTake(soundClip, clip, scale);
    if (Engine::AudioSource* source = _audioSource3D.Get()) source->PlayOneShot(take, globalVolume3d * volume * scale);
  }
  return free;
}
