#pragma once
// A short random shake of its own transform (the game camera): each frame the
// local pose is jittered around where it was when the shake began, by an
// intensity that falls by a fixed amount per frame, so a shake lasts about
// intensity / decay frames whatever the frame rate.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine { class Transform; }

class CameraShake : public Engine::Component {
 public:
  float _shakeDecayStart = 0.002f;
  float _shakeIntensityStart = 0.03f;

  void OnEnable() override;
  void Update() override;

  void Shake() { Shake(_shakeDecayStart, _shakeIntensityStart); }
  // A shake during a shake restarts the intensity and keeps the first origin.
  void Shake(float shakeDecayStart, float shakeIntensityStart);
  bool IsShaking() const { return _shaking; }

  static void Reflect(Engine::ClassBuilder<CameraShake>& b) {
    b.Field("_shakeDecayStart", &CameraShake::_shakeDecayStart)
        .Field("_shakeIntensityStart", &CameraShake::_shakeIntensityStart);
  }

 private:
  float _shakeDecay = 0;
  float _shakeIntensity = 0;
  Engine::Vec3 _originPosition{0.0f};
  Engine::Quat _originRotation{1, 0, 0, 0};
  bool _shaking = false;
  Engine::Ref<Engine::Transform> _transformAtOrigin;
};
