#pragma once
// Removes its scene object once the particle burst on the same object has
// finished (no particles left and no longer emitting). For one-shot effects
// instantiated and forgotten. Without a burst on the object it does nothing.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class ParticleBurst;
}

namespace Toolbox {

class ParticlesAutoDestroy : public Engine::Component {
 public:
  void Start() override;
  void Update() override;

  static void Reflect(Engine::ClassBuilder<ParticlesAutoDestroy>&) {}

 private:
  Engine::Ref<Engine::ParticleBurst> _particles;
};

}  // namespace Toolbox
