#pragma once
// The listening point of the audio output: positional sources are heard from
// the most recently enabled listener's position and orientation (its right
// vector is the right ear). The static volume and pause act on the whole
// output, whether or not a listener exists.
#include "engine/Component.h"
#include "engine/Reflection.h"

namespace Engine {

class AudioListener : public Component {
 public:
  static void Reflect(ClassBuilder<AudioListener>&) {}

  void OnEnable() override;
  void OnDisable() override;

  // The listener positional sounds are heard from, or null.
  static AudioListener* Current();

  // Master volume of the whole output, 0..1.
  static void SetVolume(float volume);
  static float volume();
  // Pauses every sound of the game; one-shots asked for while paused are
  // dropped.
  static void SetPause(bool paused);
  static bool pause();
};

}  // namespace Engine
