/*
 * Keeps a parent filled with copies of random templates at random free spots. A level event or a
 * call to Spawn starts SpawnSequence, which compares the parent's child count with _needBlocks and
 * calls TryPlace until a copy fits. RollFrame resets the per-frame counters that limit this work,
 * and the sequence waits a frame when one runs out. With _respawn on it keeps watching for gaps;
 * otherwise it raises OnSpawnComplete once the target is met. Update separately reports changes in
 * the child count.
 */
#include "game/voxel/TemplateSpawner.h"

#include <algorithm>

#include "common/RixPool.h"
#include "common/Utils.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/IGameRun.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

CD_REGISTER_COMPONENT(TemplateSpawner);

using Engine::Vec3;

void TemplateSpawner::Reflect(Engine::ClassBuilder<TemplateSpawner>& b) {
  b.Field("_spawnVolume", &TemplateSpawner::_spawnVolume)
      .Field("_minY", &TemplateSpawner::_minY)
      .Field("_maxY", &TemplateSpawner::_maxY)
      .Field("_needBlocks", &TemplateSpawner::_needBlocks)
      .Field("_maxSpawnPerFrame", &TemplateSpawner::_maxSpawnPerFrame)
      .Field("_minDistance", &TemplateSpawner::_minDistance)
      .Field("_blockTemplates", &TemplateSpawner::_blockTemplates)
      .Field("_blocksParent", &TemplateSpawner::_blocksParent)
      .Field("_blockLayer", &TemplateSpawner::_blockLayer)
      .Field("_keepClear", &TemplateSpawner::_keepClear)
      .Field("_spawnOnScreen", &TemplateSpawner::_spawnOnScreen)
      .Field("_respawn", &TemplateSpawner::_respawn)
      .Field("_checkCount", &TemplateSpawner::_checkCount)
      .Field("_spawnOnLevelLoad", &TemplateSpawner::_spawnOnLevelLoad)
      .Field("_randomRotation", &TemplateSpawner::_randomRotation)
      .Field("_usePool", &TemplateSpawner::_usePool)
      .Field("_maxChecksPerFrame", &TemplateSpawner::_maxChecksPerFrame)
      .Method("Spawn", &TemplateSpawner::SpawnBound);
}

void TemplateSpawner::Awake() {
  _camera = Engine::Camera::main();
  // Scenery only shows: its spots come from a generator of looks, so that a
  // new prop or theme never shifts what play draws (and a seeded run's
  // scenery still repeats).
  _rng.Seed(Engine::Random::MakeLooksSeed());
}

// Subscribed only while enabled; OnDisable must name the same object and method to undo it.
void TemplateSpawner::OnEnable() {
  BaseCore::Events::OnLevelCreatedCompletely.Subscribe(this, &TemplateSpawner::StartSpawn);
}

void TemplateSpawner::OnDisable() {
  BaseCore::Events::OnLevelCreatedCompletely.Unsubscribe(this, &TemplateSpawner::StartSpawn);
}

// Pooled copies are handed back to the pool when the spawner goes; copies made without the pool
// are left alone.
void TemplateSpawner::OnDestroy() {
  if (_usePool) SimplePool::RixPool::ReturnPooledUnder(_blocksParent.Get());
}

void TemplateSpawner::StartSpawn(BaseCore::ILevelProgress*) {
  if (_spawnOnLevelLoad) StartSequence(SpawnSequence());
}

// The count is a target for the parent's children, not a number to add: with 6 there, Spawn(10)
// adds 4. Sequences already running read the new target too.
void TemplateSpawner::Spawn(int count) {
  _needBlocks = count;
  StartSequence(SpawnSequence());
}

// Polls every third frame and raises the event only when the number differs from the last one
// reported.
void TemplateSpawner::Update() {
  if (!_checkCount || Engine::Time::frameCount() % 3 != 0) return;
  const BaseCore::IGameRun* game = BaseCore::Controllers::GameRun();
  const Engine::Transform* parent = _blocksParent.Get();
  if (!game || !game->IsGameStarted() || !parent) return;
  if (parent->childCount() != _currentCount) {
    _currentCount = parent->childCount();
    OnCountChange.Raise(_currentCount);
  }
}

// True means the spot is taken: rayStart is the sphere's centre and maxDist its radius.
bool TemplateSpawner::CheckSphere(const Vec3& rayStart, float maxDist, Engine::LayerMask layer) {
  return Engine::Physics::CheckSphere(rayStart, maxDist, layer);
}

bool TemplateSpawner::IsTargetVisible(const Vec3& screenPosition) {
  const float width = static_cast<float>(Engine::Screen::width());
  const float height = static_cast<float>(Engine::Screen::height());
  // A point behind the camera can still project inside the screen, so z must be positive as well.
  return screenPosition.z > 0 && screenPosition.x > 0 && screenPosition.x < width && screenPosition.y > 0 &&
         screenPosition.y < height;
}

// Falls back to the current main camera when the one found in Awake is gone. With no camera at all
// nothing counts as visible, so the spot is allowed.
bool TemplateSpawner::CheckVisible(const Vec3& worldPosition) const {
  const Engine::Camera* camera = _camera.Get();
  if (!camera) camera = Engine::Camera::main();
  return camera && IsTargetVisible(camera->WorldToScreenPoint(worldPosition));
}

// Without a volume, a parent or anything to copy no spot can ever be
// filled: say so once instead of trying forever.
bool TemplateSpawner::Ready() const {
  bool anyTemplate = false;
  for (const Engine::TemplateRef& t : _blockTemplates) anyTemplate = anyTemplate || static_cast<bool>(t);
  // With no checks allowed per frame the sequence would wait forever without a single attempt.
  return _spawnVolume && _blocksParent && anyTemplate && _maxChecksPerFrame > 0;
}

// One attempt: draws a spot, tests it, and returns true only when a copy was made. Both sequence
// caps rely on a failed attempt leaving nothing behind.
bool TemplateSpawner::TryPlace() {
  const Engine::Bounds area = Toolbox::Utils::BoxWorldBounds(_spawnVolume.Get());
  const Vec3 lo = area.min(), hi = area.max();
  const float x = _rng.Range(lo.x, hi.x);
  const float z = _rng.Range(lo.z, hi.z);
  // The volume gives only x and z; height comes from its own range.
  const float y = _rng.Range(_minY, _maxY);
  const Vec3 spot(x, y, z);
  ++_totalChecks;
  // Only the spot itself is tested, so a wide copy just off screen may still reach into view.
  if (!_spawnOnScreen && CheckVisible(spot)) return false;
  for (const Engine::Ref<Engine::BoxCollider>& clear : _keepClear)
    if (const Engine::BoxCollider* box = clear.Get()) {
      const Engine::Bounds b = Toolbox::Utils::BoxWorldBounds(box);
      // Height is ignored and the edges count as inside: a box from x = 2 to 4 bars a spot at x =
      // 4 however far above it lies, if z is within too.
      if (spot.x >= b.min().x && spot.x <= b.max().x && spot.z >= b.min().z && spot.z <= b.max().z) return false;
    }
  if (CheckSphere(spot, _minDistance, _blockLayer)) return false;
  const Engine::TemplateRef& chosen =
      _blockTemplates[static_cast<size_t>(_rng.Range(0, static_cast<int>(_blockTemplates.size())))];
  if (!chosen) return false;  // a hole in the list: counts as a failed attempt
  // Turned about the vertical axis only, so copies stay upright.
  const Engine::Quat rotation =
      _randomRotation ? Engine::Euler(0.0f, _rng.Range(0.0f, 360.0f), 0.0f) : Engine::Identity();
  Engine::Transform* parent = _blocksParent.Get();
  if (_usePool) {
    // Idle pooled copies come back inactive: placed first, then woken.
    Engine::GameObject* copy = SimplePool::RixPool::GetObject(chosen, spot, rotation, parent);
    copy->SetActive(true);
  } else {
    Engine::Instantiate(chosen, spot, rotation, parent);
  }
  return true;
}

// Called again after each wait, since the sequence may then be in a new frame; within the same
// frame it changes nothing.
void TemplateSpawner::RollFrame() {
  const int64_t frame = Engine::Time::frameCount();
  if (frame == _countFrame) return;
  _countFrame = frame;
  _currentSpawnPerFrame = _currentCheckPerFrame = 0;
}

Engine::Sequence TemplateSpawner::SpawnSequence() {
  // The fields are checked after this wait, so what is set later in the starting frame still
  // counts.
  co_await Engine::EndOfFrame();
  if (!Ready()) {
    if (!_warned)
      Engine::Log::Warning("TemplateSpawner on " + gameObject()->Path() +
                           ": needs a spawn volume, a parent and at least one template; nothing is spawned");
    _warned = true;
    co_return;
  }
  // Shared by all running sequences: when one finishes and clears it, the others stop at their
  // next turn of the loop.
  _spawning = true;
  while (_spawning) {
    // The caps hold per frame for all running sequences together: the
    // counters belong to the frame they were counted in.
    RollFrame();
    if (_currentSpawnPerFrame >= std::max(_maxSpawnPerFrame, 1)) {
      co_await Engine::NextFrame();
      continue;
    }
    // Counted even when nothing is missing. With _respawn on and the parent full, this is what
    // brings the loop to its cap and makes it wait; otherwise it would spin within one frame.
    ++_currentSpawnPerFrame;
    Engine::Transform* parent = _blocksParent.Get();
    if (!parent) co_return;
    if (parent->childCount() < _needBlocks) {
      // Stays on this one copy until it fits, over as many frames as that takes, so a crowded area
      // delays the rest but does not end the sequence.
      for (bool placed = false; !placed;) {
        RollFrame();
        if (_currentCheckPerFrame >= _maxChecksPerFrame) {
          co_await Engine::NextFrame();
          // Either may have gone during the wait, and TryPlace uses both without testing them.
          if (!_spawnVolume || !_blocksParent) co_return;
          continue;
        }
        ++_currentCheckPerFrame;
        placed = TryPlace();
      }
    } else if (!_respawn) {
      // Also reached on the first turn when enough children are already there, so the event is
      // raised even if nothing was placed.
      _spawning = false;
      OnSpawnComplete.Raise();
    }
  }
}
