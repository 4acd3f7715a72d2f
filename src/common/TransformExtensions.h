#pragma once
// Turning a transform to face a point or a direction, at once or one step
// per call (call the stepped forms once per frame from the owner's Update).
#include "engine/Math.h"
#include "engine/Reflection.h"

namespace Engine {
class Transform;
}

namespace Toolbox {

class TransformExtensions {
 public:
  // Lerp and Slerp: `speed` is the fraction of the remaining turn per call
  // (clamped to 0..1); Towards: `speed` is the largest turn per call, in
  // degrees, landing exactly on the target once it is within reach.
  enum class RotateType { Lerp = 0, Slerp = 1, Towards = 2 };

  // Faces the point on the ground plane: the world rotation whose forward
  // axis is the horizontal direction to the point. A point straight above,
  // below or at the transform gives no horizontal direction: the identity.
  static void LookAtXZ(Engine::Transform* transform, const Engine::Vec3& point);
  static void LookAtXZ(Engine::Transform* transform, const Engine::Vec3& point, float speed, RotateType rotateType);
  // Faces the direction, its vertical part included.
  static void LookAtDirection(Engine::Transform* transform, const Engine::Vec3& direction);
  static void LookAtDirectionXZ(Engine::Transform* transform, const Engine::Vec3& direction, float speed,
                                RotateType rotateType);

  // The target rotation of LookAtXZ (exposed for callers that turn bodies).
  static Engine::Quat GroundLookRotation(const Engine::Vec3& from, const Engine::Vec3& point);
  // One step from `from` towards `to` (an unknown type leaves `from`).
  static Engine::Quat Step(const Engine::Quat& from, const Engine::Quat& to, float speed, RotateType rotateType);
};

const Engine::EnumInfo& DescribeEnum(TransformExtensions::RotateType);

}  // namespace Toolbox
