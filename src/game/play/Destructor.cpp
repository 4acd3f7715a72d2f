#include "game/play/Destructor.h"

#include "common/RixPool.h"
#include "core/Const.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/blocks/Block3D.h"
#include "game/shooting/Bullet.h"

namespace Game {

CD_REGISTER_COMPONENT(Destructor);

void Destructor::OnTriggerEnter(Engine::Collider* other) {
  if (!other) return;
  Engine::GameObject* go = other->gameObject();
  if (go->tag() == BaseCore::Const::TAG_BULLET)
    if (Bullet* bullet = go->GetComponent<Bullet>()) bullet->Die(true);
  if (_destroyBlocks && go->tag() == BaseCore::Const::TAG_BLOCK)
    if (Block3D* block = go->GetComponent<Block3D>()) block->StartReturnToPool();
  constexpr int kCubesLayer = 12;
  // A bullet on the cubes' layer was just given back by its own Die: a
  // second return would queue it twice in the pool.
  if (go->layer() == kCubesLayer && go->activeInHierarchy()) SimplePool::RixPool::ReturnObject(go);
}

}  // namespace Game
