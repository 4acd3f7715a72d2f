/*
 * Implements the rotation and stepping helpers that are too long to sit inline. Euler and ToEuler
 * share one axis order, so a change to either needs the matching change in the other.
 */
#include "engine/Math.h"

namespace Engine {

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  Vec3 d = target - current;
  float len = glm::length(d);
  // Returning the target itself avoids overshoot and a division by zero. From 0 to 10 with a step
  // of 3 the result is 3.
  if (len <= maxDistance || len == 0.0f) return target;
  return current + d / len * maxDistance;
}

Quat Euler(const Vec3& degrees) {
  Vec3 r = degrees * kDeg2Rad;
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

static float Wrap360(float deg) {
  // fmod keeps the sign, so -90 stays -90 and becomes 270 below.
  float w = std::fmod(deg, 360.0f);
  if (w < 0) w += 360.0f;
  // A tiny negative such as -1e-6 rounds to exactly 360 after the addition.
  if (w >= 360.0f) w -= 360.0f;
  return w;
}

Vec3 ToEuler(const Quat& qIn) {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  Quat q = glm::normalize(qIn);
  glm::mat3 m = glm::mat3_cast(q);
  // m[col][row]; R(1,2) = -sin(x)
  float sx = -m[2][1];
  // Rounding can push the sine just past 1, where asin gives NaN.
  sx = Clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  float len = glm::length(forwardIn);
  if (len < 1e-6f) return Identity();
  Vec3 f = forwardIn / len;
  Vec3 r = glm::cross(upIn, f);
  if (glm::length(r) < 1e-6f) {
    // Forward is parallel to up: any right axis will do.
    Vec3 alt = std::fabs(f.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    r = glm::cross(alt, f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, Clamp01(t))); }

Quat NLerp(const Quat& a, const Quat& b, float t) {
  t = Clamp01(t);
  // q and -q are the same rotation; flipping one takes the shorter arc.
  Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(
      Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

float Angle(const Quat& a, const Quat& b) {
  float d = std::fabs(glm::dot(a, b));
  // Angles below about 0.16 degrees read as 0.
  if (d > 0.999999f) return 0.0f;
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

}  // namespace Engine
