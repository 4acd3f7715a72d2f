#pragma once
// Removes what leaves the play area: bullets (tagged "Bullet") end their
// flight, loose cubes (the Cubes layer) go back to the pool; with
// `_destroyBlocks`, blocks (tag "Block" and a Block3D) start their return to
// the pool, paying nothing for the points they still had. Bullets moved by
// their transform find it with their border sweep too.
#include "engine/Component.h"
#include "engine/Reflection.h"
#include "game/shooting/Hazard.h"

namespace Game {

class Destructor : public Engine::Component, public IPlayAreaEnd {
 public:
  bool _destroyBlocks = false;

  void OnTriggerEnter(Engine::Collider* other) override;

  static void Reflect(Engine::ClassBuilder<Destructor>& b) { b.Field("_destroyBlocks", &Destructor::_destroyBlocks); }
};

}  // namespace Game
