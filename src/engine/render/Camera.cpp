/*
 * Builds view and projection matrices from a camera's settings and transform, converts points
 * between world, viewport and screen space both ways, and picks the camera and light to draw with.
 * The way to the screen uses the matrices; the way back, ViewToWorld, repeats the field of view,
 * size and aspect arithmetic by hand, so the two must change together. Both ways carry view depth
 * in z. Candidates come from registries that components join in OnEnable and leave in OnDisable.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace Engine {

CD_REGISTER_COMPONENT(Camera);
CD_REGISTER_COMPONENT(Light);

void Camera::Reflect(ClassBuilder<Camera>& b) {
  b.Field("orthographic", &Camera::orthographic)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("fogStart", &Camera::fogStart)
      .Field("fogEnd", &Camera::fogEnd)
      .Field("depth", &Camera::depth);
}

Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : Registry<Camera>::All()) {
    if (c->CompareTag("MainCamera")) return c;
    // The strict comparison lets the earlier registry entry win a tie in depth.
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

float Camera::Screen_aspect() { return Screen::aspect(); }
float Camera::pixelWidth() const { return static_cast<float>(Screen::width()); }
float Camera::pixelHeight() const { return static_cast<float>(Screen::height()); }

Mat4 Camera::viewMatrix() const {
  Transform* t = transform();
  // The inverse of the camera's placement: move by -position first, then undo the rotation. The
  // conjugate equals the inverse only for a unit quaternion.
  return glm::mat4_cast(glm::conjugate(t->rotation())) * glm::translate(Mat4(1.0f), -t->position());
}

Mat4 Camera::projectionMatrix() const {
  float a = aspect();
  // Designer values that would make a singular projection are pulled back
  // into range rather than drawing nothing.
  float n = orthographic ? nearClipPlane : std::max(nearClipPlane, 0.01f);
  // Keeps far beyond near: near 0.3 with far 0.1 gives 0.31.
  float f = std::max(farClipPlane, n + 0.01f);
  // The world is left-handed (+z forward), so the projections are too.
  if (orthographic)
    return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, n, f);
  return glm::perspectiveLH_NO(Clamp(fieldOfView, 0.1f, 179.0f) * kDeg2Rad, a, n, f);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Vec4 clip = viewProjectionMatrix() * Vec4(world, 1.0f);
  // Depth comes from view space because clip z is not linear in distance under perspective.
  Vec3 view = Vec3(viewMatrix() * Vec4(world, 1.0f));
  // A point level with a perspective camera has w near 0, so this avoids dividing by zero. Behind
  // the camera w is negative and x and y come out mirrored.
  float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  Vec3 v = WorldToViewportPoint(world);
  return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vec3 Camera::ViewToWorld(const Vec2& ndc, float z) const {
  float a = aspect();
  Vec3 view;
  if (orthographic) {
    view = Vec3(ndc.x * orthographicSize * a, ndc.y * orthographicSize, z);
  } else {
    // Half the view's height at depth 1; at 60 degrees it is about 0.577, so depth 10 gives 5.77.
    float t = std::tan(Clamp(fieldOfView, 0.1f, 179.0f) * kDeg2Rad * 0.5f);
    view = Vec3(ndc.x * z * t * a, ndc.y * z * t, z);
  }
  Transform* tr = transform();
  return tr->position() + tr->rotation() * view;
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const { return ViewToWorld({v.x * 2 - 1, v.y * 2 - 1}, v.z); }

Vec3 Camera::ScreenToWorldPoint(const Vec3& s) const {
  // A window of zero size divides by 1 instead of 0.
  float w = pixelWidth() > 0 ? pixelWidth() : 1, h = pixelHeight() > 0 ? pixelHeight() : 1;
  return ViewportToWorldPoint({s.x / w, s.y / h, s.z});
}

Ray Camera::ScreenPointToRay(const Vec2& s) const {
  Ray r;
  r.origin = ScreenToWorldPoint(Vec3(s, nearClipPlane));
  if (orthographic) {
    r.direction = transform()->forward();
  } else {
    // A second point one unit deeper gives the perspective direction; orthographic rays are all
    // parallel.
    Vec3 far = ScreenToWorldPoint(Vec3(s, nearClipPlane + 1.0f));
    r.direction = glm::normalize(far - r.origin);
  }
  return r;
}

void Light::Reflect(ClassBuilder<Light>& b) {
  b.Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength)
      .Field("shadowDistance", &Light::shadowDistance)
      .Field("ambientColor", &Light::ambientColor);
}

Light* Light::main() {
  const auto& all = Registry<Light>::All();
  return all.empty() ? nullptr : all.front();
}

Vec3 Light::direction() const { return transform()->forward(); }

}  // namespace Engine
