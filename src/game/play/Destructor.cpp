#include "game/play/Destructor.h"

#include "common/RixPool.h"
#include "core/Const.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/blocks/Block3D.h"

namespace Game {

CD_REGISTER_COMPONENT(Destructor);

void Destructor::OnTriggerEnter(Engine::Collider* other) {
  if (!other) return;
  Engine::GameObject* go = other->gameObject();
  if (_destroyBlocks && go->tag() == BaseCore::Const::TAG_BLOCK)
    if (Block3D* block = go->GetComponent<Block3D>()) block->StartReturnToPool();
  constexpr int kCubesLayer = 12;
  if (go->layer() == kCubesLayer) SimplePool::RixPool::ReturnObject(go);
}

}  // namespace Game
