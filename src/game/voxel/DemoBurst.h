#pragma once
// Bursts the voxel block it sits on once, a moment after the scene starts,
// as if a bullet had broken it: the render demo's flying cubes. Needs a
// BlockBuilder and a BlockSplitter on the same object; the cubes take the
// colour of the block's MeshRenderer and gather under _cubesParent (the demo
// has no game controller to provide one). The block's model (its
// MeshRenderer) may sit on the object or on a child.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class Transform;
}

class DemoBurst : public Engine::Component {
 public:
  float _delay = 0.5f;                        // game seconds after Start
  Engine::Vec3 _hitPoint{0.0f, 0.3f, -0.4f};  // in the block's local space
  float _force = 1.25f;
  float _radius = 2.0f;
  float _spawnProb = 0.75f;
  Engine::Ref<Engine::Transform> _cubesParent;

  void Start() override;
  void Update() override;

  static void Reflect(Engine::ClassBuilder<DemoBurst>& b) {
    b.Field("_delay", &DemoBurst::_delay)
        .Field("_hitPoint", &DemoBurst::_hitPoint)
        .Field("_force", &DemoBurst::_force)
        .Field("_radius", &DemoBurst::_radius)
        .Field("_spawnProb", &DemoBurst::_spawnProb)
        .Field("_cubesParent", &DemoBurst::_cubesParent);
  }

 private:
  float _burstAt = 0;
  bool _done = false;
};
