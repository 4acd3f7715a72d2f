#pragma once
// Keeps the camera's horizontal extent (WidthOrHeight 0) or its vertical one
// (1), or a blend, as the screen's aspect differs from the design
// resolution: on a narrower phone the view widens instead of cropping the
// track's sides.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class Camera;
}

class CameraConstantWidth : public Engine::Component {
 public:
  Engine::Vec2 DefaultResolution{1920, 890};
  float WidthOrHeight = 0;
  bool _isUpdateSize = true;

  void Start() override;
  void Update() override;
  void ApplySize();
  static float CalcVerticalFov(float hFovInDeg, float aspectRatio);

  static void Reflect(Engine::ClassBuilder<CameraConstantWidth>& b) {
    b.Field("DefaultResolution", &CameraConstantWidth::DefaultResolution)
        .Field("WidthOrHeight", &CameraConstantWidth::WidthOrHeight)
        .Field("_isUpdateSize", &CameraConstantWidth::_isUpdateSize);
  }

 private:
  Engine::Ref<Engine::Camera> _componentCamera;
  float _initialSize = 5;
  float _targetAspect = 1;
  float _initialFov = 60;
  float _horizontalFov = 120;
};
