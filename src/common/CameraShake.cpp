#include "common/CameraShake.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Module.h"
#include "engine/Time.h"
#include "engine/Transform.h"

CD_REGISTER_COMPONENT(CameraShake);

namespace {

// The shakes enabled now, in the order they were enabled.
std::vector<CameraShake*>& Live() {
  static std::vector<CameraShake*> live;
  return live;
}

// Puts the shakes on between LateUpdate and the renderer (order 900), and
// takes them off at the end of the frame.
class CameraShakeModule : public Engine::Module {
 public:
  void Render() override {
    for (CameraShake* s : Live()) s->ApplyOffset();
  }
  void EndFrame() override {
    for (CameraShake* s : Live()) s->RemoveOffset();
  }
};
Engine::ModuleRegistrar g_cameraShakeModule("camera-shake", 890,
                                            [](Engine::Runtime&) { return std::make_unique<CameraShakeModule>(); });

}  // namespace

void CameraShake::OnEnable() {
  // A fresh phase set per shake object, so two cameras do not wobble alike.
  for (float& p : _phase) p = (Unit() + 1.0f) * 3.14159265f;
  Live().push_back(this);
}

void CameraShake::OnDisable() {
  RemoveOffset();
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  _shaking = false;
  _trauma = 0;
}

float CameraShake::Unit() {
  // xorshift32: private, fixed-seeded.
  _rng ^= _rng << 13;
  _rng ^= _rng >> 17;
  _rng ^= _rng << 5;
  return static_cast<float>(_rng) / 2147483648.0f - 1.0f;
}

void CameraShake::Shake(float shakeDecayStart, float shakeIntensityStart) {
  _shaking = true;
  _shakeDecay = shakeDecayStart;
  _shakeIntensity = shakeIntensityStart;
}

void CameraShake::AddTrauma(float amount) {
  if (!(amount > 0)) return;
  _trauma = std::min(1.0f, _trauma + amount);
}

void CameraShake::Update() {
  _offsetPosition = Engine::Vec3(0.0f);
  _offsetRotation = Engine::Quat(1, 0, 0, 0);
  if (_shaking) {
    if (_shakeIntensity > 0) {
      _offsetPosition = Engine::Vec3(Unit(), Unit(), Unit()) * (_shakeIntensity * 0.577f);
      const float r = _shakeIntensity * 0.2f;
      _offsetRotation = glm::normalize(Engine::Quat(1 + Unit() * r, Unit() * r, Unit() * r, Unit() * r));
      _shakeIntensity -= _shakeDecay;
    } else {
      _shaking = false;
    }
  }
  if (_trauma > 0) {
    const float dt = Engine::Time::deltaTime();
    _clock += dt;
    const float k = _trauma * _trauma;
    // Two sines per axis at unrelated rates: smooth, never a jitter from
    // frame to frame, which is what makes a shake feel sick.
    auto wave = [this](int i) {
      const float w = 6.2831853f * _frequency * _clock;
      return 0.65f * std::sin(w + _phase[i]) + 0.35f * std::sin(w * 1.73f + _phase[(i + 3) % 6]);
    };
    _offsetPosition += Engine::Vec3(wave(0), wave(1) * 0.6f, wave(2) * 0.3f) * (_maxOffset * k);
    _offsetRotation = _offsetRotation * Engine::Euler(Engine::Vec3(wave(3), wave(4), wave(5)) * (_maxAngle * k));
    _trauma = std::max(0.0f, _trauma - _traumaDecay * dt);
  }
}

void CameraShake::ApplyOffset() {
  // A still camera is left untouched, so an idle frame stays idle.
  if (_applied || (_offsetPosition == Engine::Vec3(0.0f) && _offsetRotation == Engine::Quat(1, 0, 0, 0))) return;
  Engine::Transform* t = transform();
  _savedPosition = t->localPosition();
  _savedRotation = t->localRotation();
  t->SetLocalPosition(_savedPosition + _offsetPosition);
  t->SetLocalRotation(_savedRotation * _offsetRotation);
  _applied = true;
}

void CameraShake::RemoveOffset() {
  if (!_applied) return;
  // Only drawing happened since the offset went on: the pose comes back
  // exactly as the rig left it.
  Engine::Transform* t = transform();
  t->SetLocalPosition(_savedPosition);
  t->SetLocalRotation(_savedRotation);
  _applied = false;
}
