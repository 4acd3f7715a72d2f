#pragma once
// What bullets and laser beams hit: something with hit points that a shot
// knocks down (the blocks' Block3D, of which bosses are built too). Found on
// the hit collider's object (GetComponent<IDamageable>()).
#include "engine/Math.h"

namespace Game {

class IDamageable {
 public:
  virtual ~IDamageable() = default;
  // Takes `damage`, hit at world point `point`; `bigFX` (the laser's hits)
  // shows the bigger hit effect.
  virtual void ApplyDamage(float damage, bool bigFX, const Engine::Vec3& point) = 0;
};

}  // namespace Game
