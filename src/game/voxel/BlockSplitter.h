#pragma once
// Bursts a voxel body (the BlockBuilder on the same object) into loose
// physical cubes: a pooled cube at each record (or at a random share),
// tinted per renderer, pushed away from a point by an explosion force. The
// cubes gather under the game controller's cubes parent, where the cleaner
// and the level reload take them back.
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "game/voxel/BlockBuilder.h"

namespace Engine {
class MeshRenderer;
class Transform;
}  // namespace Engine

class BlockSplitter : public Engine::Component {
 public:
  bool _destroyAfterSplit = false;
  Engine::TemplateRef _cubeTemplate;
  Engine::Event<int> OnSplit;  // the number of records burst (all of them)

  // Where loose cubes go when the game has no controller yet (tests, demos).
  static inline Engine::Ref<Engine::Transform> FallbackCubesParent;

  void Awake() override;

  // spawnProb: the share of records that get a cube (1 = all). `color`
  // tints the cubes of records without a colour of their own.
  void Split(const Engine::Vec3& point, float force, float radius, const Engine::Color& color, float spawnProb);
  static void SetColor(Engine::MeshRenderer* renderer, const Engine::Color& color);

  // Records of the last burst.
  int CubesCount() const { return _cubesCount; }
  Engine::Transform* _cubesParent() const;

  static void Reflect(Engine::ClassBuilder<BlockSplitter>& b) {
    b.Field("_destroyAfterSplit", &BlockSplitter::_destroyAfterSplit)
        .Field("_cubeTemplate", &BlockSplitter::_cubeTemplate);
  }

 private:
  Engine::Ref<BlockBuilder> _blockBuilder;
  bool _hasBuilder = false;
  int _cubesCount = 0;
  int _baseColor = 0;
};
