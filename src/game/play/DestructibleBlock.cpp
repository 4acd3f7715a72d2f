/*
 * Crumble throws the bodies at once, then leaves the rest to a sequence that waits, shrinks the
 * pieces and destroys the object; OnDestroy ends the tweens, also when the object goes early. The
 * reference lists are walked separately and empty references are skipped, so they need not match
 * in length.
 */
#include "game/play/DestructibleBlock.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderers.h"
#include "engine/tween/Tween.h"

namespace Game {

CD_REGISTER_COMPONENT(DestructibleBlock);
CD_REGISTER_COMPONENT(GoalFollowing);

void DestructibleBlock::SetColor(const Engine::Color& color) {
  for (const auto& r : _renderers)
    if (Engine::MeshRenderer* renderer = r.Get()) renderer->SetColor(color);
}

void DestructibleBlock::Crumble() {
  // Once: a second call would throw the pieces again and restart the fade.
  if (_crumbling || !isActiveAndEnabled()) return;
  _crumbling = true;
  const float p = _powerBlastWave, t = _forceTorsion;
  for (const auto& ref : _rigidbodies) {
    Engine::Rigidbody* body = ref.Get();
    if (!body) continue;
    // A kinematic body does not answer to forces, so it is released before the two impulses.
    body->SetIsKinematic(false);
    // With p at 2.4 the sideways parts lie between -2.4 and 2.4, but the upward part starts at 0,
    // so no piece is thrown down.
    body->AddForce({Engine::Random::Range(-p, p), Engine::Random::Range(0.0f, p), Engine::Random::Range(-p, p)},
                   Engine::ForceMode::Impulse);
    body->AddTorque({Engine::Random::Range(-t, t), t, Engine::Random::Range(-t, t)}, Engine::ForceMode::Impulse);
  }
  StartSequence(CrumbleSequence());
}

Engine::Sequence DestructibleBlock::CrumbleSequence() {
  co_await Engine::WaitSeconds(_durationFlown);
  for (const auto& ref : _transforms)
    if (Engine::Transform* piece = ref.Get()) Engine::Tween::Scale(piece, 0.0f, _durationFade);
  // The tweens run on their own, so the sequence waits out their duration; with the default times
  // the object goes about 0.9 s after Crumble.
  co_await Engine::WaitSeconds(_durationFade);
  Engine::Destroy(gameObject());
}

void DestructibleBlock::OnDestroy() {
  for (const auto& ref : _transforms)
    if (Engine::Transform* piece = ref.Get()) Engine::Tween::Kill(piece);
}

void GoalFollowing::SetActive(bool value) {
  if (Engine::GameObject* go = _object.Get()) go->SetActive(value);
}

}  // namespace Game
