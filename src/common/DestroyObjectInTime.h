#pragma once
// Removes its scene object _delay seconds (game time) after its first frame
// begins: for effects and props placed once and forgotten. The countdown
// belongs to this component, so disabling the object before then keeps it
// (pooled copies want AutoDestroy, which restarts on every enable).
#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"

namespace Toolbox {

class DestroyObjectInTime : public Engine::Component {
 public:
  float _delay = 2;

  void Start() override;

  static void Reflect(Engine::ClassBuilder<DestroyObjectInTime>& b) { b.Field("_delay", &DestroyObjectInTime::_delay); }

 private:
  Engine::Sequence DestroyLater();
};

}  // namespace Toolbox
