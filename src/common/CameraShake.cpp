/*
 * Shake arms the state and Update plays it out, one random pose per frame. Offsets are taken from
 * the saved pose, not from the previous frame, so they never add up to a drift. Once the intensity
 * is used up, one last Update puts the saved pose back.
 */
#include "common/CameraShake.h"

#include "engine/Random.h"
#include "engine/Transform.h"

CD_REGISTER_COMPONENT(CameraShake);

void CameraShake::OnEnable() { _transformAtOrigin = transform(); }

void CameraShake::Shake(float shakeDecayStart, float shakeIntensityStart) {
  // Saving again during a shake would take a jittered pose for the resting one.
  if (!_shaking) {
    _originPosition = transform()->localPosition();
    _originRotation = transform()->localRotation();
  }
  _shaking = true;
  _shakeDecay = shakeDecayStart;
  _shakeIntensity = shakeIntensityStart;
}

void CameraShake::Update() {
  if (!_shaking) return;
  Engine::Transform* t = transform();
  if (_shakeIntensity > 0) {
    t->SetLocalPosition(_originPosition + Engine::Random::insideUnitSphere() * _shakeIntensity);
    const float r = _shakeIntensity * 0.2f;
    Engine::Quat q = _originRotation;
    q.x += Engine::Random::Range(-r, r);
    q.y += Engine::Random::Range(-r, r);
    q.z += Engine::Random::Range(-r, r);
    q.w += Engine::Random::Range(-r, r);
    // The noise breaks the unit length that a rotation quaternion needs.
    t->SetLocalRotation(glm::normalize(q));
    _shakeIntensity -= _shakeDecay;
  } else {
    _shaking = false;
    t->SetLocalPosition(_originPosition);
    t->SetLocalRotation(_originRotation);
  }
}
