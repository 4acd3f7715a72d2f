#pragma once
// Marks the scene object that carries the listening point of the audio
// output. The scene puts it next to the engine's AudioListener on the main
// camera, so positional sounds are heard from where the player looks.
#include "engine/Component.h"
#include "engine/Reflection.h"

class ListenerPosition : public Engine::Component {
 public:
  static void Reflect(Engine::ClassBuilder<ListenerPosition>&) {}
};
