#include "common/RotateObjectAnimation.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"

namespace Toolbox {

CD_REGISTER_COMPONENT(RotateObjectAnimation);

Engine::Transform* RotateObjectAnimation::Target() const {
  Engine::Transform* t = _target.Get();
  return t ? t : transform();
}

void RotateObjectAnimation::OnEnable() {
  _duration = Engine::Random::Range(_minDuration, _maxDuration);
  if (_angles.empty()) return;
  _angle = _angles[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(_angles.size())))];
  Engine::Transform* t = Target();
  Engine::Tween::Kill(t);
  // Relative and beyond 360: a turn of (0, 360, 0) is one full revolution,
  // not the shortest way to where it already is.
  Engine::Tween::LocalRotate(t, _angle, _duration, Engine::RotateMode::FastBeyond360)
      ->SetRelative()
      ->SetEase(_ease)
      ->SetLoops(_loops, _loopType);
}

void RotateObjectAnimation::OnDisable() { Engine::Tween::Kill(Target()); }

}  // namespace Toolbox
