/*
 * Ties a boss piece's end to its block: while the component is enabled, the block's OnBroken event
 * leads to Burst, which hands the voxels to the splitter and switches the renderer off.
 */
#include "game/boss/BossPart.h"

#include "core/DebugSwitches.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/render/VoxelModel.h"
#include "game/blocks/Block3D.h"
#include "game/voxel/BlockBuilder.h"
#include "game/voxel/BlockSplitter.h"

namespace Game {

CD_REGISTER_COMPONENT(BossPart);

void BossPart::Awake() {
  _builder = gameObject()->GetComponent<BlockBuilder>();
  _splitter = gameObject()->GetComponent<BlockSplitter>();
}

void BossPart::Start() {
  if (BlockBuilder* builder = _builder.Get(); builder && builder->_model) builder->InitModel();
}

void BossPart::OnEnable() {
  if (Block3D* block = _block.Get()) {
    block->OnBroken.Subscribe(this, &BossPart::Burst);
    _subscribed = block;
  }
}

// Unsubscribes from the block remembered at OnEnable, not from _block, so reassigning _block in
// between leaves no stale handler.
void BossPart::OnDisable() {
  if (Block3D* block = _subscribed.Get()) block->OnBroken.Unsubscribe(this, &BossPart::Burst);
  _subscribed = nullptr;
}

void BossPart::Burst() {
  // Nothing in this class clears the flag, so a repeated break or direct call does nothing.
  if (_burst) return;
  _burst = true;
  BlockBuilder* builder = _builder.Get();
  BlockSplitter* splitter = BaseCore::DebugSwitches::Current().ShowCubeDieVFX() ? _splitter.Get() : nullptr;
  if (builder && splitter && !builder->Cubes().empty()) {
    // From the middle of the piece, a little low, so it falls apart outwards.
    Engine::Vec3 min, max;
    builder->RecordBounds(min, max);
    const Engine::Vec3 centre = transform()->TransformPoint((min + max) * 0.5f - Engine::Vec3(0, 0.3f, 0));
    splitter->Split(centre, 1.2f, glm::length(max - min) + 1.0f, Engine::Color(1, 1, 1, 1), 0.8f);
  }
  // Runs even when the split was skipped, so the piece vanishes without cubes too.
  if (Engine::VoxelRenderer* model = builder ? builder->_model.Get() : nullptr) model->SetEnabled(false);
}

}  // namespace Game
