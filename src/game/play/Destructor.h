#pragma once
// Removes what leaves the play area: loose cubes (the Cubes layer) go back to
// the pool. Bullets and blocks passing it are handed back by their own
// components once those exist; `_destroyBlocks` says whether blocks count.
#include "engine/Component.h"
#include "engine/Reflection.h"

namespace Game {

class Destructor : public Engine::Component {
 public:
  bool _destroyBlocks = false;

  void OnTriggerEnter(Engine::Collider* other) override;

  static void Reflect(Engine::ClassBuilder<Destructor>& b) { b.Field("_destroyBlocks", &Destructor::_destroyBlocks); }
};

}  // namespace Game
