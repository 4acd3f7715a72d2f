/*
 * Bursts its own object once, after a delay. Start makes sure that there are records to burst, and
 * Update waits for the time and then calls the splitter on the same object.
 */
#include "game/voxel/DemoBurst.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Renderers.h"
#include "game/voxel/BlockBuilder.h"
#include "game/voxel/BlockSplitter.h"

CD_REGISTER_COMPONENT(DemoBurst);

void DemoBurst::Start() {
  _burstAt = Engine::Time::time() + _delay;
  BlockBuilder* builder = gameObject()->GetComponent<BlockBuilder>();
  if (!builder || !gameObject()->GetComponent<BlockSplitter>()) {
    Engine::Log::Warning("DemoBurst on \"" + gameObject()->name() + "\": needs a BlockBuilder and a BlockSplitter");
    // Marking the burst as done keeps Update from trying it without the parts it needs.
    _done = true;
    return;
  }
  const Engine::MeshRenderer* renderer = gameObject()->GetComponentInChildren<Engine::MeshRenderer>();
  // Records that are already there are kept; only an empty builder gets the 125-cube block.
  if (builder->CubesCount() == 0) builder->InitCount(125, renderer ? renderer->sharedMaterial : nullptr);
}

void DemoBurst::Update() {
  if (_done || Engine::Time::time() < _burstAt) return;
  _done = true;
  // The splitter falls back to this parent only when there is no game
  // controller, as in the demo.
  if (Engine::Transform* parent = _cubesParent.Get()) BlockSplitter::FallbackCubesParent = parent;
  const Engine::MeshRenderer* renderer = gameObject()->GetComponentInChildren<Engine::MeshRenderer>();
  const Engine::Color color = renderer ? renderer->GetColor() : Engine::Color(1, 1, 1, 1);
  BlockSplitter* splitter = gameObject()->GetComponent<BlockSplitter>();
  // The hit point is local to this object, while the explosion works in world space.
  if (splitter) splitter->Split(transform()->TransformPoint(_hitPoint), _force, _radius, color, _spawnProb);
}
