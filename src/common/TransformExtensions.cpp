/*
 * Turns a transform by building a target rotation and writing it with SetRotation. Points go
 * through GroundLookRotation, directions straight to LookRotation. The stepped forms pass the
 * current rotation and the target through Step, and nothing is remembered between calls, so a turn
 * continues from wherever the transform now is.
 */
#include "common/TransformExtensions.h"

#include "engine/Transform.h"

namespace Toolbox {

using Engine::Quat;
using Engine::Vec3;

const Engine::EnumInfo& DescribeEnum(TransformExtensions::RotateType) {
  // Static, so the returned reference stays valid; names and numbers must match the enum.
  static const Engine::EnumInfo info{"RotateType", {{"Lerp", 0}, {"Slerp", 1}, {"Towards", 2}}};
  return info;
}

Quat TransformExtensions::GroundLookRotation(const Vec3& from, const Vec3& point) {
  Vec3 d = point - from;
  const float length = glm::length(d);
  // Divides by the full length, height included, so the flat vector can be shorter than 1: (3, 4,
  // 0) leaves (0.6, 0, 0).
  if (length > 0.00001f) d.x /= length, d.z /= length;
  else d.x = d.z = 0;
  // Straight above or below leaves (0, 0, 0) after dropping y, and the look
  // rotation of nothing is the identity.
  return Engine::LookRotation(Vec3(d.x, 0.0f, d.z));
}

Quat TransformExtensions::Step(const Quat& from, const Quat& to, float speed, RotateType rotateType) {
  switch (rotateType) {
    case RotateType::Towards: {
      // A quaternion and its negative are the same rotation; the absolute value measures the
      // shorter way.
      const float dot = std::fabs(glm::dot(from, to));
      const float angle = dot > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(dot, 1.0f)) * Engine::kRad2Deg;
      // Also keeps the division below from dividing by zero.
      if (angle == 0.0f) return to;
      if (speed >= angle) return to;  // within reach: exactly the target, not a slerp's rounding of it
      // With 90 degrees left and a speed of 30, this goes a third of the way.
      return Engine::Slerp(from, to, speed / angle);
    }
    case RotateType::Slerp: return Engine::Slerp(from, to, speed);
    case RotateType::Lerp: return Engine::NLerp(from, to, speed);
  }
  return from;
}

void TransformExtensions::LookAtXZ(Engine::Transform* transform, const Vec3& point) {
  transform->SetRotation(GroundLookRotation(transform->position(), point));
}

void TransformExtensions::LookAtXZ(Engine::Transform* transform, const Vec3& point, float speed,
                                   RotateType rotateType) {
  const Quat target = GroundLookRotation(transform->position(), point);
  transform->SetRotation(Step(transform->rotation(), target, speed, rotateType));
}

void TransformExtensions::LookAtDirection(Engine::Transform* transform, const Vec3& direction) {
  transform->SetRotation(Engine::LookRotation(direction));
}

void TransformExtensions::LookAtDirectionXZ(Engine::Transform* transform, const Vec3& direction, float speed,
                                            RotateType rotateType) {
  transform->SetRotation(Step(transform->rotation(), Engine::LookRotation(direction), speed, rotateType));
}

}  // namespace Toolbox
