#pragma once
// Fills an area with copies of a set of templates (scenery beside the track,
// props): it keeps placing a randomly chosen template at a random free spot
// of a box volume until _blocksParent holds _needBlocks children, and with
// _respawn keeps topping the count up whenever children go (a recycler
// returning copies that fell behind, a copy destroyed).
//
// A spot is free when no collider of _blockLayer lies within _minDistance of
// it (so every template should carry a collider on one of those layers,
// a trigger on a layer that collides with nothing is cheapest), and, unless
// _spawnOnScreen, when the main camera does not see it, and when it lies in
// none of the _keepClear boxes: ground that must stay free even where nothing
// stands yet (the road of the boss fight's endless stretch, whose pieces jump
// ahead onto grass that scenery may already have filled). The volume's box
// collider and the keep-clear boxes only mark areas: they may be disabled,
// and they should be, so that they cost the physics nothing.
//
// The work is spread over frames: at most _maxSpawnPerFrame spawn steps and
// _maxChecksPerFrame placement attempts per frame, for all running
// sequences together, so an area too full for another copy never holds up a
// frame; it tries again on the next. Starts by itself on
// OnLevelCreatedCompletely with _spawnOnLevelLoad, or from Spawn(count).
// With _usePool copies come from the scene's RixPool instead of being built
// new each time (scenery that is recycled all run long), and go back to it
// when the spawner is destroyed (a level rebuilt), so that the next level
// takes the same copies again.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "engine/Template.h"

namespace Engine {
class BoxCollider;
class Camera;
class Transform;
}  // namespace Engine
namespace BaseCore {
class ILevelProgress;
}

class TemplateSpawner : public Engine::Component {
 public:
  Engine::Ref<Engine::BoxCollider> _spawnVolume;
  float _minY = 0, _maxY = 0;
  int _needBlocks = 0;
  int _maxSpawnPerFrame = 1;
  float _minDistance = 5;
  std::vector<Engine::TemplateRef> _blockTemplates;
  Engine::Ref<Engine::Transform> _blocksParent;
  Engine::LayerMask _blockLayer;
  std::vector<Engine::Ref<Engine::BoxCollider>> _keepClear;
  bool _spawnOnScreen = false;
  bool _respawn = false;
  bool _checkCount = false;
  bool _spawnOnLevelLoad = false;
  bool _randomRotation = false;
  bool _usePool = false;
  int _maxChecksPerFrame = 100;

  Engine::Event<int> OnCountChange;
  Engine::Event<> OnSpawnComplete;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  // Handler of OnLevelCreatedCompletely: starts spawning if _spawnOnLevelLoad.
  void StartSpawn(BaseCore::ILevelProgress* level);
  // Wants `count` children and starts a spawning sequence.
  void Spawn(int count);
  void SpawnBound(int count) { Spawn(count); }

  // Whether a collider of `layer` overlaps the sphere.
  static bool CheckSphere(const Engine::Vec3& rayStart, float maxDist, Engine::LayerMask layer);
  // Whether the camera sees the point (false without a camera).
  bool CheckVisible(const Engine::Vec3& worldPosition) const;
  // In front of the camera and inside the screen, in pixels.
  static bool IsTargetVisible(const Engine::Vec3& screenPosition);

  Engine::Transform* BlocksParent() const { return _blocksParent.Get(); }
  // Placement attempts so far (tests and statistics).
  long TotalChecks() const { return _totalChecks; }

  static void Reflect(Engine::ClassBuilder<TemplateSpawner>& b);

 private:
  Engine::Sequence SpawnSequence();
  Engine::Rng _rng;
  // One attempt at a random spot; true when a copy was placed.
  bool TryPlace();
  bool Ready() const;
  // Starts the per-frame counts afresh when a new frame has begun.
  void RollFrame();

  Engine::Ref<Engine::Camera> _camera;
  bool _spawning = false;
  int _currentSpawnPerFrame = 0;
  int _currentCheckPerFrame = 0;
  int64_t _countFrame = -1;
  int _currentCount = 0;
  long _totalChecks = 0;
  bool _warned = false;
};
