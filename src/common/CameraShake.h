#pragma once
// Shakes its own transform (the game camera) for the eye only. Two kinds:
//
//  - trauma (AddTrauma, 0..1, capped at 1): a smooth wobble whose size is
//    trauma squared times _maxOffset / _maxAngle, the trauma falling by
//    _traumaDecay per second of game time. Small hits barely move the view,
//    a crash shakes it well, and a run of breaks can never add up to more
//    than one full-trauma shake. Blocks breaking, the vehicle crashing and
//    losing a shield level add trauma.
//  - the jitter (Shake(decay, intensity)): a random offset whose intensity
//    falls by a fixed amount per frame, so it lasts about intensity / decay
//    frames whatever the frame rate.
//
// The offset is put on just before the frame is drawn (the camera-shake
// module's Render, before the renderer's) and taken off again at the end of
// the frame, so everything that plays (steering, the bot, what counts as on
// screen, the transitions between camera placements) only ever sees the
// camera where the rig put it. Its noise comes from its own generator with
// a fixed seed, never from the shared one, so a seeded run plays the same
// with or without shaking.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

class CameraShake : public Engine::Component {
 public:
  float _shakeDecayStart = 0.002f;
  float _shakeIntensityStart = 0.03f;
  float _maxOffset = 0.35f;   // world units at full trauma
  float _maxAngle = 1.2f;     // degrees at full trauma
  float _traumaDecay = 1.6f;  // trauma lost per second of game time
  float _frequency = 11.0f;   // wobbles per second

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Shake() { Shake(_shakeDecayStart, _shakeIntensityStart); }
  // A shake during a shake restarts the intensity.
  void Shake(float shakeDecayStart, float shakeIntensityStart);
  void AddTrauma(float amount);
  float Trauma() const { return _trauma; }
  bool IsShaking() const { return _shaking || _trauma > 0; }

  // The camera-shake module's hooks: put this frame's offset on, take it off.
  void ApplyOffset();
  void RemoveOffset();

  static void Reflect(Engine::ClassBuilder<CameraShake>& b) {
    b.Field("_shakeDecayStart", &CameraShake::_shakeDecayStart)
        .Field("_shakeIntensityStart", &CameraShake::_shakeIntensityStart)
        .Field("_maxOffset", &CameraShake::_maxOffset)
        .Field("_maxAngle", &CameraShake::_maxAngle)
        .Field("_traumaDecay", &CameraShake::_traumaDecay)
        .Field("_frequency", &CameraShake::_frequency);
  }

 private:
  float Unit();  // -1..1 from the private generator

  float _shakeDecay = 0;
  float _shakeIntensity = 0;
  bool _shaking = false;
  float _trauma = 0;
  float _clock = 0;
  float _phase[6] = {0, 1.3f, 2.6f, 3.9f, 5.2f, 0.7f};
  uint32_t _rng = 0x5EED1234u;
  // What this frame's offset is, and whether it is on the transform now.
  Engine::Vec3 _offsetPosition{0.0f};
  Engine::Quat _offsetRotation{1, 0, 0, 0};
  Engine::Vec3 _savedPosition{0.0f};
  Engine::Quat _savedRotation{1, 0, 0, 0};
  bool _applied = false;
};
