#pragma once
// Keeps the number of loose cubes down. On the cubes' parent: once per
// check period (real time, so it goes on while paused) it shrinks a few of
// the small cubes a little and returns those that have shrunk away to the
// pool. Below _minCount cubes it does nothing.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class Transform;
}

class CubesCleaner : public Engine::Component {
 public:
  float _checkPeriod = 1;
  float _maxScale = 0.3f;
  float _scaleStep = 0.01f;
  int _minCount = 100;
  int _clearPerFrameMin = 1;

  void Awake() override;
  void Update() override;

  static void Reflect(Engine::ClassBuilder<CubesCleaner>& b) {
    b.Field("_checkPeriod", &CubesCleaner::_checkPeriod)
        .Field("_maxScale", &CubesCleaner::_maxScale)
        .Field("_scaleStep", &CubesCleaner::_scaleStep)
        .Field("_minCount", &CubesCleaner::_minCount)
        .Field("_clearPerFrameMin", &CubesCleaner::_clearPerFrameMin);
  }

 private:
  float _checkTime = 0;
  Engine::Ref<Engine::Transform> _parent;
};
