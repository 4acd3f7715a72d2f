#pragma once
// Trails a target, keeping the offset it had from it when following began:
// every frame after all updates (LateUpdate) it moves towards the target's
// position minus that offset, by _typeMovement at _speedFollow (game time).
// Frozen axes keep the follower's own coordinate. Init(target) starts
// following a new target (and takes a new offset).
//
// Level templates cannot point at the scene's camera, so _followMainCamera
// lets a follower without a target pick up the main camera when it first
// runs (a spawn area that travels along with the view).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class Transform;
}

namespace Toolbox {

class Follower : public Engine::Component {
 public:
  enum class TypeMovement { Lerp = 0, Slerp = 1, MoveTowards = 2 };

  Engine::Ref<Engine::Transform> _targetFollow;
  TypeMovement _typeMovement = TypeMovement::Lerp;
  float _speedFollow = 5;
  bool _freezX = false, _freezY = false, _freezZ = false;
  bool _followMainCamera = false;
  Engine::Vec3 _startOffset{0.0f};
  bool _isInit = false;
  Engine::Vec3 _targetPosition{0.0f};

  void Init(Engine::Transform* target);
  void LateUpdate() override;

  static void Reflect(Engine::ClassBuilder<Follower>& b) {
    b.Field("_targetFollow", &Follower::_targetFollow, Engine::kMayBeEmpty)
        .Field("_typeMovement", &Follower::_typeMovement)
        .Field("_speedFollow", &Follower::_speedFollow)
        .Field("_freezX", &Follower::_freezX)
        .Field("_freezY", &Follower::_freezY)
        .Field("_freezZ", &Follower::_freezZ)
        .Field("_followMainCamera", &Follower::_followMainCamera);
  }
};

const Engine::EnumInfo& DescribeEnum(Follower::TypeMovement);

// Spherical interpolation of two position vectors about the origin: the
// direction turns at an even rate and the length goes linearly; t clamped.
Engine::Vec3 SlerpVector(const Engine::Vec3& a, const Engine::Vec3& b, float t);

}  // namespace Toolbox
