#pragma once
// A sound emitter on a scene object. Game code keeps one for flat effects
// (spatialBlend 0: same loudness everywhere, centred) and one for positional
// effects (spatialBlend 1: quieter with distance from the AudioListener and
// panned to its side). Designer fields:
//   "volume"        0..1, scales every one-shot (default 1)
//   "mute"          plays nothing while true (default false)
//   "spatialBlend"  0 flat .. 1 fully positional (default 0)
//   "minDistance"   full loudness up to this distance (default 1)
//   "maxDistance"   silent beyond it (default 50)
//   "clip"          the clip Play() uses (optional)
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflection.h"

namespace Engine {

class AudioClip;

class AudioSource : public Component {
 public:
  static void Reflect(ClassBuilder<AudioSource>& b);

  // Plays `clip` once at this source's volume × volumeScale, on top of
  // whatever it is already playing. Returns false when nothing could start
  // (muted, no clip, silent at this distance, output paused).
  bool PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);
  // PlayOneShot(clip) of the designer's clip.
  bool Play() { return PlayOneShot(clip); }

  // Loudness factor and pan (-1 left .. 1 right) that a positional sound at
  // this source's position gets at the current listener (1 and 0 when flat
  // or when there is no listener).
  void Spatialise(float& gain, float& pan) const;

  float volume = 1.0f;
  bool mute = false;
  float spatialBlend = 0.0f;
  float minDistance = 1.0f;
  float maxDistance = 50.0f;
  AudioClip* clip = nullptr;
};

}  // namespace Engine
