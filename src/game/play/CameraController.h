#pragma once
// The game camera's rig. Its own transform follows the vehicle along the
// track (after every update, in LateUpdate); the camera inside it sits at one
// of four named placements and moves between them with a smooth-step
// transition. Registered as Controllers::Camera by start-up; the layers below
// play know it as the camera rig (core/ICameraRig.h).
#include <functional>

#include "core/ICameraRig.h"
#include "core/Orientation.h"
#include "core/OrientationType.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"

#include "common/CameraShake.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"

namespace Game {

class CameraController : public Engine::Component, public BaseCore::ICameraRig {
 public:
  Engine::Ref<Engine::Camera> _camera;
  Engine::Ref<CameraShake> _cameraShake;
  float _speedFollowing = 1;
  bool SideMove = false;
  Engine::Vec3 LastOffset{0.0f};

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // Camera height over the game-play placement's height: 1 there, larger
  // when the camera is higher. Scales the steering (MyInput).
  float ControlMult() const override;
  // Adds `trauma` to the shake of the camera's view (_cameraShake).
  void Shake(float trauma) override {
    if (CameraShake* shake = _cameraShake.Get()) shake->AddTrauma(trauma);
  }

  // Stops a running transition and puts the camera at `orientation` at once.
  void Initiation(const BaseCore::Orientation& orientation);
  // Stops a running transition and moves to the placement of `type`;
  // `callback` (may be empty) runs when it arrives.
  void SetOrientation(BaseCore::OrientationType type, std::function<void()> callback = {});
  void EnableSideMove() { SideMove = true; }
  void DisableSideMove() { SideMove = false; }
  void FollowTarget();
  void Shake();
  void Shake(float shakeDecayStart, float shakeIntensityStart);

  static const BaseCore::Orientation& OrientationOf(BaseCore::OrientationType type);

  static void Reflect(Engine::ClassBuilder<CameraController>& b) {
    b.Field("_camera", &CameraController::_camera)
        .Field("_cameraShake", &CameraController::_cameraShake)
        .Field("_speedFollowing", &CameraController::_speedFollowing)
        .Field("SideMove", &CameraController::SideMove);
  }

 private:
  Engine::Sequence TransitionToOrientation(BaseCore::Orientation orientation, std::function<void()> callback);
  Engine::Transform* CameraTransform() const;

  Engine::Ref<Engine::Transform> _targetFollowing;
  Engine::SequenceHandle _sequenceTransitionToOrientation;
};

}  // namespace Game
