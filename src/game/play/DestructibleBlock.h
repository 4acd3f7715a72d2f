#pragma once
// A ready-made crumbling effect for a block built of separate pieces (each
// with its renderer, body and transform): Crumble makes every piece dynamic,
// throws it up and away with a spin, lets it fly for _durationFlown seconds,
// shrinks it to nothing over _durationFade and then removes the whole
// object. SetColor tints every piece (a per-renderer override, so the pieces
// keep sharing their material). Placed by designers; nothing in the game
// calls it on its own. Main thread.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"

namespace Engine {
class MeshRenderer;
class Rigidbody;
class Transform;
}  // namespace Engine

namespace Game {

class DestructibleBlock : public Engine::Component {
 public:
  std::vector<Engine::Ref<Engine::MeshRenderer>> _renderers;
  std::vector<Engine::Ref<Engine::Rigidbody>> _rigidbodies;  // kinematic until Crumble
  std::vector<Engine::Ref<Engine::Transform>> _transforms;
  float _powerBlastWave = 2.4f;
  float _forceTorsion = 40;
  float _durationFlown = 0.4f;
  float _durationFade = 0.5f;

  Engine::Transform* Transform() const { return transform(); }
  void SetColor(const Engine::Color& color);
  void Crumble();
  bool IsCrumbling() const { return _crumbling; }
  void OnDestroy() override;

  static void Reflect(Engine::ClassBuilder<DestructibleBlock>& b) {
    b.Field("_renderers", &DestructibleBlock::_renderers)
        .Field("_rigidbodies", &DestructibleBlock::_rigidbodies)
        .Field("_transforms", &DestructibleBlock::_transforms)
        .Field("_powerBlastWave", &DestructibleBlock::_powerBlastWave)
        .Field("_forceTorsion", &DestructibleBlock::_forceTorsion)
        .Field("_durationFlown", &DestructibleBlock::_durationFlown)
        .Field("_durationFade", &DestructibleBlock::_durationFade);
  }

 private:
  Engine::Sequence CrumbleSequence();
  bool _crumbling = false;
};

// A handle on a marker object (a goal arrow, a highlight): shows or hides it.
class GoalFollowing : public Engine::Component {
 public:
  Engine::Ref<Engine::Transform> _transform;
  Engine::Ref<Engine::GameObject> _object;

  Engine::Transform* Transform() const { return _transform.Get(); }
  void SetActive(bool value);

  static void Reflect(Engine::ClassBuilder<GoalFollowing>& b) {
    b.Field("_transform", &GoalFollowing::_transform).Field("_object", &GoalFollowing::_object);
  }
};

}  // namespace Game
