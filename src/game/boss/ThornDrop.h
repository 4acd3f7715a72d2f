#pragma once
// A thorn the boss throws: it falls onto its lane of the track, its shadow
// on the ground growing as it comes (the tell of where it lands), then
// stands as a hazard like any thorn block, until shot down or passed.
//
// On a child of the thorn's block (assets/templates/bosses/BossThorn, a
// pooled block): it moves the block, its parent. The boss places the block,
// makes it whole (Block3D::Initialize) and calls Drop.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class Transform;
}

namespace Game {

class ThornDrop : public Engine::Component {
 public:
  Engine::Ref<Engine::Transform> _shadow;  // a dark disc kept on the ground under the thorn

  // Starts the fall: the block goes `height` above `landing` and reaches it
  // in `seconds` of game time, falling faster and faster.
  void Drop(const Engine::Vec3& landing, float height, float seconds);
  bool IsFalling() const { return _left > 0; }

  void Awake() override;
  void Update() override;

  static void Reflect(Engine::ClassBuilder<ThornDrop>& b) {
    b.Field("_shadow", &ThornDrop::_shadow, Engine::kMayBeEmpty);
  }

 private:
  void PlaceAt(float height);

  Engine::Vec3 _landing{0.0f};
  float _height = 0, _time = 0, _left = 0;
  Engine::Vec3 _shadowScale{1.0f};
};

}  // namespace Game
