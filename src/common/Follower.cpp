/*
 * Moves its object after a target in LateUpdate. Until a target or, if allowed, a main camera
 * exists, each call returns without moving; the first call that finds one runs Init, which fixes
 * the offset. From then on each frame builds a goal from target and offset, and one of three
 * movement laws takes a step towards it.
 */
#include "common/Follower.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"

namespace Toolbox {

CD_REGISTER_COMPONENT(Follower);

using Engine::Vec3;

const Engine::EnumInfo& DescribeEnum(Follower::TypeMovement) {
  static const Engine::EnumInfo info{"TypeMovement", {{"Lerp", 0}, {"Slerp", 1}, {"MoveTowards", 2}}};
  return info;
}

// From (2, 0, 0) to (0, 4, 0) at t = 0.5 the direction turns 45 degrees and the length is 3,
// giving about (2.12, 2.12, 0).
Vec3 SlerpVector(const Vec3& a, const Vec3& b, float t) {
  t = Engine::Clamp01(t);
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;  // no direction to turn
  const Vec3 da = a / la, db = b / lb;
  // Rounding can push the dot product just past 1, where acos returns NaN.
  const float angle = std::acos(Engine::Clamp(glm::dot(da, db), -1.0f, 1.0f));
  Vec3 dir;
  if (angle < 1e-5f) {
    dir = da;
  } else {
    Vec3 axis = glm::cross(da, db);
    if (glm::length(axis) < 1e-6f) {
      // Opposite directions: any axis at right angles will do.
      axis = glm::cross(da, std::fabs(da.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
    }
    dir = glm::angleAxis(angle * t, glm::normalize(axis)) * da;
  }
  return dir * (la + (lb - la) * t);
}

void Follower::Init(Engine::Transform* target) {
  _targetFollow = target;
  if (!target) return;
  _startOffset = target->position() - transform()->position();
  _isInit = true;
}

void Follower::LateUpdate() {
  if (!_isInit) {
    Engine::Transform* target = _targetFollow.Get();
    if (!target && _followMainCamera)
      if (Engine::Camera* camera = Engine::Camera::main()) target = camera->transform();
    if (!target) return;
    Init(target);
  }
  // A target lost after following began leaves the follower where it is: _isInit stays true, so
  // the camera is not picked up instead.
  Engine::Transform* target = _targetFollow.Get();
  if (!target) return;
  Engine::Transform* self = transform();
  const Vec3 position = self->position();
  _targetPosition = target->position() - _startOffset;
  if (_freezX) _targetPosition.x = position.x;
  if (_freezY) _targetPosition.y = position.y;
  if (_freezZ) _targetPosition.z = position.z;
  const float dt = Engine::Time::deltaTime();
  switch (_typeMovement) {
    case TypeMovement::Lerp:
      // Covers a share of the remaining gap: speed 5 and a 0.02 s frame give 10%. The clamp keeps
      // a long frame from overshooting.
      self->SetPosition(position + (_targetPosition - position) * Engine::Clamp01(_speedFollow * dt));
      break;
    case TypeMovement::Slerp: self->SetPosition(SlerpVector(position, _targetPosition, _speedFollow * dt)); break;
    case TypeMovement::MoveTowards:
      self->SetPosition(Engine::MoveTowards(position, _targetPosition, _speedFollow * dt));
      break;
  }
}

}  // namespace Toolbox
