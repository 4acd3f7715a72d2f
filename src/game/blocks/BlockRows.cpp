#include "game/blocks/BlockRows.h"

#include "common/RixPool.h"
#include "core/Controllers.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/BlockFactory.h"

namespace Game {

CD_REGISTER_COMPONENT(BlockRows);

void BlockRows::Start() {
  BlockFactory* factory = BaseCore::Controllers::BlockFactory.Get();
  if (!factory) return;
  // A level's rows are its run's spawning: colours start from the presets' plain weights.
  factory->ClearEntropy();
  Engine::Transform* self = transform();
  for (const BlockRow& row : _rows)
    for (float x : row.X) factory->SpawnBlock(self->TransformPoint(Engine::Vec3(x, 0, row.Z)), row.Type, row.Progress, self);
}

void BlockRows::OnDisable() {
  // Copy first: returning a block takes it out of the children.
  std::vector<Engine::GameObject*> blocks;
  for (Engine::Transform* child : transform()->children())
    if (child->gameObject()->GetComponent<Block3D>()) blocks.push_back(child->gameObject());
  for (Engine::GameObject* block : blocks) SimplePool::RixPool::ReturnObject(block);
}

}  // namespace Game
