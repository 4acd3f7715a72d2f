#pragma once
// Destroys its own scene object a fixed time (game time) after it was
// enabled. Put on one-shot effect templates (the vehicle's level-up bursts)
// that are instantiated and forgotten: a particle burst finishes but never
// removes its object.
#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"

class AutoDestroy : public Engine::Component {
 public:
  float _lifetime = 2.0f;  // seconds; 0 or less destroys at the end of the first frame

  void OnEnable() override;

  static void Reflect(Engine::ClassBuilder<AutoDestroy>& b) { b.Field("_lifetime", &AutoDestroy::_lifetime); }

 private:
  Engine::Sequence DestroyLater();
};
