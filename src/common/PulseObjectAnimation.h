#pragma once
// A looping pulse: while enabled, the target's scale swells by _sizeEnd from
// 1 and back (yoyo by default, endless), on game time. Disabling stops it
// where it is; enabling again starts over from scale 1.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Transform;
}

class PulseObjectAnimation : public Engine::Component {
 public:
  Engine::Ref<Engine::Transform> _target;  // none: its own
  Engine::Vec3 _sizeEnd{0.2f, 0.2f, 0.2f};
  float _duration = 0.5f;
  Engine::Ease _ease = Engine::Ease::Linear;
  Engine::LoopType _loopType = Engine::LoopType::Yoyo;
  int _loops = -1;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(Engine::ClassBuilder<PulseObjectAnimation>& b) {
    b.Field("_target", &PulseObjectAnimation::_target, Engine::kMayBeEmpty)
        .Field("_sizeEnd", &PulseObjectAnimation::_sizeEnd)
        .Field("_duration", &PulseObjectAnimation::_duration)
        .Field("_ease", &PulseObjectAnimation::_ease)
        .Field("_loopType", &PulseObjectAnimation::_loopType)
        .Field("_loops", &PulseObjectAnimation::_loops);
  }

 private:
  Engine::Transform* Target() const;
};
