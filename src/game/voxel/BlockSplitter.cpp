/*
 * Turns the builder's records into cube spawns in world space. Split draws a random number per
 * record, fills in place and colour, and hands the spawn to the CubesBudget on the cubes' parent,
 * or straight to SpawnNow when there is none. Listeners hear of the burst after all records are
 * handled, and only then may the object be destroyed.
 */
#include "game/voxel/BlockSplitter.h"

#include "common/RixPool.h"
#include "core/Controllers.h"
#include "core/IGameRun.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "game/voxel/CubesBudget.h"

CD_REGISTER_COMPONENT(BlockSplitter);

void BlockSplitter::Awake() {
  _baseColor = Engine::Material::PropertyToID("_Color");
  BlockBuilder* builder = gameObject()->GetComponent<BlockBuilder>();
  _blockBuilder = builder;
  _hasBuilder = builder != nullptr;
}

// The running game's parent wins over the fallback. The result can be null, which CubesBudget::On
// accepts.
Engine::Transform* BlockSplitter::_cubesParent() const {
  if (const BaseCore::IGameRun* game = BaseCore::Controllers::GameRun())
    if (Engine::Transform* parent = game->CubesParent()) return parent;
  return FallbackCubesParent.Get();
}

void BlockSplitter::SetColor(Engine::MeshRenderer* renderer, const Engine::Color& color) {
  if (renderer) renderer->SetPropertyColor(Engine::Material::kColorID, color);
}

void BlockSplitter::Split(const Engine::Vec3& point, float force, float radius, const Engine::Color& color,
                          float spawnProb) {
  BlockBuilder* builder = _blockBuilder.Get();
  if (!builder) return;
  // The builder's own records: nothing below changes them, and a copy would
  // be a heap allocation the first time each pooled block bursts.
  const std::vector<Cube>& cubes = builder->Cubes();
  _cubesCount = static_cast<int>(cubes.size());
  Engine::Transform* self = builder->transform();
  const Engine::Quat rotation = self->rotation();
  Engine::Transform* parent = _cubesParent();
  // The template's own scale goes with each spawn because CubesCleaner shrinks cubes before
  // returning them to the pool.
  const Engine::Vec3 scale = _cubeTemplate ? _cubeTemplate.get()->RootScale() : Engine::Vec3(1.0f);
  CubesBudget* budget = CubesBudget::On(parent);
  // One spawn serves the whole burst; only position and colour change from cube to cube.
  CubeSpawn spawn;
  spawn.cubeTemplate = _cubeTemplate;
  spawn.rotation = rotation;
  spawn.scale = scale;
  spawn.point = point;
  spawn.force = force * 100.0f;
  spawn.radius = radius;
  for (const Cube& cube : cubes) {
    // At 0.75 about a quarter of the records get no cube, yet OnSplit still reports them all.
    if (Engine::Random::value() > spawnProb) continue;
    // Fixed in world space now, so a cube that waits in the queue no longer depends on this
    // object.
    spawn.position = self->TransformPoint(cube.NeedLocalPosition);
    spawn.color = cube.HasColor ? cube.Color : color;
    if (budget) budget->Spawn(spawn);
    else CubesBudget::SpawnNow(spawn, parent);
  }
  OnSplit.Raise(_cubesCount);
  if (_destroyAfterSplit) Engine::Destroy(gameObject());
}
