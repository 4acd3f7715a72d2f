/*
 * Runs one scale tween on the target, started and killed with the component's enabled state.
 */
#include "common/PulseObjectAnimation.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

CD_REGISTER_COMPONENT(PulseObjectAnimation);

Engine::Transform* PulseObjectAnimation::Target() const {
  Engine::Transform* t = _target.Get();
  return t ? t : transform();
}

void PulseObjectAnimation::OnEnable() {
  Engine::Transform* t = Target();
  Engine::Tween::Kill(t);
  t->SetLocalScale(Engine::Vec3(1.0f));
  // Relative to the scale of 1 just set: a _sizeEnd of 0.2 peaks at 1.2.
  Engine::Tween::Scale(t, _sizeEnd, _duration)->SetRelative()->SetEase(_ease)->SetLoops(_loops, _loopType);
}

void PulseObjectAnimation::OnDisable() { Engine::Tween::Kill(Target()); }
