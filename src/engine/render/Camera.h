#pragma once
// Cameras and the directional light.
//
// Camera: perspective (vertical field of view) or orthographic (half the
// view's height in world units), looking along its transform's +z. Screen
// points are in pixels with the origin at the bottom left; their z is the
// distance in front of the camera along its forward axis. The renderer draws
// the scene from Camera::main() into the whole window.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ray.h"
#include "engine/Reflection.h"
#include "engine/render/Registry.h"

namespace Engine {

class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60;      // degrees, vertical
  float orthographicSize = 5;  // half height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // Distance fog towards the background colour, by view depth: none before
  // fogStart, full at fogEnd (rising with the square in between). 0 takes
  // the defaults, 0.35 x farClipPlane and farClipPlane.
  float fogStart = 0;
  float fogEnd = 0;
  int depth = 0;  // the highest-depth camera is the main one when none is tagged

  static void Reflect(ClassBuilder<Camera>& b);

  // The enabled camera tagged "MainCamera" (the first enabled one when none
  // is tagged); null when there is none.
  static Camera* main();

  // Width / height of what the camera shows: the screen's unless set.
  float aspect() const { return _aspect > 0 ? _aspect : Screen_aspect(); }
  void SetAspect(float aspect) { _aspect = aspect; }
  void ResetAspect() { _aspect = 0; }
  float pixelWidth() const;
  float pixelHeight() const;

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // Viewport points: 0..1 across the screen, z as for screen points.
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  // From the near plane through the screen point.
  Ray ScreenPointToRay(const Vec2& screen) const;

  void OnEnable() override { Registry<Camera>::Add(this); }
  void OnDisable() override { Registry<Camera>::Remove(this); }

 private:
  friend class Registry<Camera>;
  static float Screen_aspect();
  Vec3 ViewToWorld(const Vec2& ndc, float z) const;
  int _registryIndex = -1;
  float _aspect = 0;
};

// The scene's directional light (the first enabled one is used), shining
// along its transform's +z. It also carries the scene's ambient light.
class Light : public Component {
 public:
  Color color{1, 0.96f, 0.88f, 1};
  float intensity = 1;
  bool shadows = true;           // LightController turns these off on weak devices
  float shadowStrength = 0.55f;  // 0 = no darkening, 1 = black
  float shadowDistance = 45;     // world units covered by the shadow map
  Color ambientColor{0.45f, 0.48f, 0.55f, 1};

  static void Reflect(ClassBuilder<Light>& b);
  static Light* main();
  Vec3 direction() const;

  void OnEnable() override { Registry<Light>::Add(this); }
  void OnDisable() override { Registry<Light>::Remove(this); }

 private:
  friend class Registry<Light>;
  int _registryIndex = -1;
};

}  // namespace Engine
