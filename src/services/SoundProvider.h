#pragma once
// The game's short sound effects. One provider lives in the scene; the first
// live one registers as Controllers::SoundProvider on creation (a second one
// leaves it registered). Callers name an effect by SoundClip:
//
//   if (auto* s = BaseCore::Controllers::SoundProvider.Get()) s->PlaySound2D(SoundClip::BallHit, 0.25f);
//
// A clip is not restarted until half its length of game time has passed, so
// a burst of hits on many blocks does not stack dozens of copies. While the
// user's sound switch is off nothing plays, no cool-down starts, and (from
// the first frame, and whenever SetSound is called) the whole audio output is
// paused. The output also follows OnToggleSoundChanged as it is raised.
//
// An effect may have takes (_variations): a request then plays one of them,
// so that ten shots a second or a stream of coins do not repeat one sound.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Reflection.h"
#include "services/SoundClip.h"

namespace Engine {
class AudioClip;
class AudioSource;
}  // namespace Engine

// The takes of one effect. Its cool-down stays the effect's own (its entry
// in _audioClips, which is also the first take unless `clips` lists it).
struct SoundVariation {
  SoundClip clip = SoundClip::None;
  std::vector<Engine::AudioClip*> clips;
  // Rising: in list order while requests follow within `restartAfter`
  // seconds of game time, from the first again after a rest (coins climb a
  // scale). Otherwise a shuffle that never plays the same take twice running.
  bool rising = false;
  float restartAfter = 0.8f;
  // Each play is (1 - volumeSpread .. 1) x the volume asked for.
  float volumeSpread = 0.0f;

  static void Reflect(Engine::ClassBuilder<SoundVariation>& b);
};

class SoundProvider : public Engine::Component {
 public:
  static void Reflect(Engine::ClassBuilder<SoundProvider>& b);

  void Awake() override;
  void Start() override;
  // Listens on OnToggleSoundChanged while enabled, so the output pauses and
  // resumes at once, whoever switched the sound.
  void OnEnable() override;
  void OnDisable() override;
  void ToggleSoundChanged(bool value);

  // Plays `soundClip` once on the flat source at globalVolume2d × volume,
  // over whatever it is playing; nothing for None, while sounds are off, or
  // while the clip cools down.
  void PlaySound2D(SoundClip soundClip, float volume);
  // Moves the provider to `position` and plays `soundClip` there on the
  // positional source at globalVolume3d × volume (only while sounds are on).
  // Returns whether the clip was free (not cooling down), whatever the switch.
  bool PlaySound3D(SoundClip soundClip, const Engine::Vec3& position, float volume);
  // Applies the sound switch to the output: paused exactly while it is off.
  // The settings menu's sound button calls it after switching.
  void SetSound();
  // Master volume of the whole audio output.
  void SetVolume3D(float volume);

  // The sound switch App::SystemSettings()->IsSounds (off without settings).
  bool _canPlay() const;

  float globalVolume2d = 1.0f;
  float globalVolume3d = 1.0f;
  Engine::Ref<Engine::AudioSource> _audioSource2D;
  Engine::Ref<Engine::AudioSource> _audioSource3D;
  // The clips in SoundClip order, None left out: Ball .. TankDie, then
  // PowerUp .. Button (see Slot).
  std::vector<Engine::AudioClip*> _audioClips;
  // The entry of `soundClip` in _audioClips, or -1 for None and values
  // outside the enumeration.
  static int Slot(SoundClip soundClip);
  // Game time before which each clip is not started again.
  std::vector<float> _canPlayTime;
  std::vector<SoundVariation> _variations;

  // The take a request for `soundClip` plays now (`clip` when it has none),
  // and the volume scale it gets. Advances the effect's turn.
  Engine::AudioClip* PickTake(SoundClip soundClip, Engine::AudioClip* clip, float& volumeScale);

 private:
  // The clip of `soundClip` and its cool-down slot, or null when the list
  // has no (usable) entry for it; warns once per clip.
  Engine::AudioClip* ClipFor(SoundClip soundClip);
  std::vector<bool> _warned;
  // Per variation: the take played last and when.
  std::vector<int> _lastTake;
  std::vector<float> _lastTakeTime;
  // Takes are drawn from a generator of the provider's own, so sound never
  // moves the game's random numbers (replays stay the same).
  Engine::Rng _takes{0x50D5};
};
