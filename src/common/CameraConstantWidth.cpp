/*
 * Refits the camera's field of view or orthographic size to the current aspect. Start records the
 * designed values, and ApplySize computes from those records, not from the camera's present ones,
 * so running it every frame does not accumulate.
 */
#include "common/CameraConstantWidth.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"

CD_REGISTER_COMPONENT(CameraConstantWidth);

float CameraConstantWidth::CalcVerticalFov(float hFovInDeg, float aspectRatio) {
  const float hFovInRads = glm::radians(hFovInDeg);
  return glm::degrees(2.0f * std::atan(std::tan(hFovInRads / 2.0f) / aspectRatio));
}

void CameraConstantWidth::Start() {
  Engine::Camera* camera = gameObject()->GetComponent<Engine::Camera>();
  _componentCamera = camera;
  if (!camera) return;
  _initialSize = camera->orthographicSize;
  _targetAspect = DefaultResolution.x / DefaultResolution.y;
  _initialFov = camera->fieldOfView;
  // The reciprocal aspect runs the formula backwards, from vertical to horizontal: 60 degrees at
  // 1920 x 890 gives about 102.5.
  _horizontalFov = CalcVerticalFov(_initialFov, 1.0f / _targetAspect);
  ApplySize();
}

void CameraConstantWidth::Update() {
  if (_isUpdateSize) ApplySize();
}

void CameraConstantWidth::ApplySize() {
  Engine::Camera* camera = _componentCamera.Get();
  if (!camera) return;
  const float t = Engine::Clamp01(WidthOrHeight);
  const float aspect = camera->aspect();
  if (camera->orthographic) {
    // Width is size times aspect, so a narrower screen needs a larger size: 5 becomes about 6.07
    // at 16:9.
    const float constantWidthSize = _initialSize * (_targetAspect / aspect);
    camera->orthographicSize = glm::mix(constantWidthSize, _initialSize, t);
  } else {
    const float constantWidthFov = CalcVerticalFov(_horizontalFov, aspect);
    camera->fieldOfView = glm::mix(constantWidthFov, _initialFov, t);
  }
}
