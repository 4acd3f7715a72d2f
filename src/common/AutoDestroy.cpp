#include "common/AutoDestroy.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

CD_REGISTER_COMPONENT(AutoDestroy);

void AutoDestroy::OnEnable() {
  // Disabling ends the sequence, so an object switched off and on again
  // gets its full lifetime anew.
  StartSequence(DestroyLater());
}

Engine::Sequence AutoDestroy::DestroyLater() {
  if (_lifetime > 0) co_await Engine::WaitSeconds(_lifetime);
  Engine::Destroy(gameObject());
}
