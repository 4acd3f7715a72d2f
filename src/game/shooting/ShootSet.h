#pragma once
#include <vector>

#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"

namespace Game {

// One shot pattern of a bonus weapon: each shoot point gives the start
// position and, by its forward axis, the flight direction of one bullet.
class ShootSet {
 public:
  std::vector<Engine::Ref<Engine::Transform>> _shootPoint;

  static void Reflect(Engine::ClassBuilder<ShootSet>& b) { b.Field("_shootPoint", &ShootSet::_shootPoint); }
};

}  // namespace Game
