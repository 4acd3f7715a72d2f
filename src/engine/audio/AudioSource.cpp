/*
 * Turns a one-shot request into a loudness and a pan for the audio module. PlayOneShot asks
 * Spatialise for the current listener's effect, multiplies the gain into the source's own volume,
 * and starts nothing when the product is zero.
 */
#include "engine/audio/AudioSource.h"

#include "engine/Transform.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"

namespace Engine {

void AudioSource::Reflect(ClassBuilder<AudioSource>& b) {
  b.Field("volume", &AudioSource::volume)
      .Field("mute", &AudioSource::mute)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("clip", &AudioSource::clip, Engine::kMayBeEmpty);
}
CD_REGISTER_COMPONENT(AudioSource);

void AudioSource::Spatialise(float& gain, float& pan) const {
  gain = 1.0f;
  pan = 0.0f;
  float blend = Clamp01(spatialBlend);
  AudioListener* listener = AudioListener::Current();
  if (blend <= 0.0f || !listener) return;
  Vec3 offset = transform()->position() - listener->transform()->position();
  float distance = glm::length(offset);
  // The floor keeps near above zero, so a distance of 0 takes the full-loudness branch and is
  // never divided by. With near 1, a sound 4 away gets 0.25.
  float near = std::max(minDistance, 1e-3f);
  // Inverse-distance roll-off from minDistance, cut to silence at maxDistance.
  float positional = distance <= near ? 1.0f : (distance >= maxDistance ? 0.0f : near / distance);
  float side = distance > 1e-4f ? glm::dot(offset / distance, listener->transform()->right()) : 0.0f;
  // Blend fades between flat and positional: at 0.5, a positional 0.25 gives 0.625.
  gain = LerpUnclamped(1.0f, positional, blend);
  pan = Clamp(side * blend, -1.0f, 1.0f);
}

bool AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
  if (mute || !oneShot) return false;
  float gain, pan;
  Spatialise(gain, pan);
  float v = Clamp01(volume * volumeScale * gain);
  if (v <= 0.0f) return false;
  return Audio::PlayOneShot(oneShot, v, pan, spatialBlend > 0.0f);
}

}  // namespace Engine
