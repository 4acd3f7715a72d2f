#pragma once
// A looping spin for props and icons: each time it is enabled it draws a
// duration in [_minDuration, _maxDuration] and one of _angles (Euler
// degrees), then turns its target by that angle over that time, looping as
// _loopType (incremental by default, so it keeps turning), on game time.
// Disabling stops it where it is. _angles holds at least one entry; an
// empty list turns nothing.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Transform;
}

namespace Toolbox {

class RotateObjectAnimation : public Engine::Component {
 public:
  Engine::Ref<Engine::Transform> _target;  // none: its own
  float _minDuration = 0.5f;
  float _maxDuration = 1.5f;
  Engine::Ease _ease = Engine::Ease::Linear;
  Engine::LoopType _loopType = Engine::LoopType::Incremental;
  int _loops = -1;
  std::vector<Engine::Vec3> _angles;

  // The values drawn for the current run.
  float _duration = 0;
  Engine::Vec3 _angle{0.0f};

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(Engine::ClassBuilder<RotateObjectAnimation>& b) {
    b.Field("_target", &RotateObjectAnimation::_target)
        .Field("_minDuration", &RotateObjectAnimation::_minDuration)
        .Field("_maxDuration", &RotateObjectAnimation::_maxDuration)
        .Field("_ease", &RotateObjectAnimation::_ease)
        .Field("_loopType", &RotateObjectAnimation::_loopType)
        .Field("_loops", &RotateObjectAnimation::_loops)
        .Field("_angles", &RotateObjectAnimation::_angles);
  }

 private:
  Engine::Transform* Target() const;
};

}  // namespace Toolbox
