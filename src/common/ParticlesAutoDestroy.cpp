/*
 * Watches the burst found in Start and destroys the whole object, not just the burst, when it is
 * no longer alive.
 */
#include "common/ParticlesAutoDestroy.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/Effects.h"

namespace Toolbox {

CD_REGISTER_COMPONENT(ParticlesAutoDestroy);

void ParticlesAutoDestroy::Start() { _particles = GetComponent<Engine::ParticleBurst>(); }

void ParticlesAutoDestroy::Update() {
  Engine::ParticleBurst* particles = _particles.Get();
  if (!particles || particles->IsAlive()) return;
  // Keeps a second Destroy from being requested.
  if (!gameObject()->IsPendingDestroy()) Engine::Destroy(gameObject());
}

}  // namespace Toolbox
