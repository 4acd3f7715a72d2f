#pragma once
// A half-line in world space: camera picking (Camera::ScreenPointToRay) and
// casts.
#include "engine/Math.h"

namespace Engine {

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Engine
