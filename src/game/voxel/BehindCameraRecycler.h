#pragma once
// Put on the parent of spawned scenery: every few frames, each child that
// lies more than _distanceBehind behind the main camera (measured along the
// camera's forward direction on the ground) goes back to the RixPool, or is
// destroyed when the pool did not make it. A TemplateSpawner with _respawn
// on the same parent then tops the count up ahead, so a short set of copies
// lines the whole track.
#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace Engine {
class GameObject;
}

class BehindCameraRecycler : public Engine::Component {
 public:
  float _distanceBehind = 8;
  int _checkEveryFrames = 10;

  void Update() override;
  // The pass itself (tests call it directly).
  int RecycleNow();

  static void Reflect(Engine::ClassBuilder<BehindCameraRecycler>& b) {
    b.Field("_distanceBehind", &BehindCameraRecycler::_distanceBehind)
        .Field("_checkEveryFrames", &BehindCameraRecycler::_checkEveryFrames);
  }
};
