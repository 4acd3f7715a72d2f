#include "game/play/Destructor.h"

#include "common/RixPool.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"

namespace Game {

CD_REGISTER_COMPONENT(Destructor);

void Destructor::OnTriggerEnter(Engine::Collider* other) {
  if (!other) return;
  Engine::GameObject* go = other->gameObject();
  constexpr int kCubesLayer = 12;
  if (go->layer() == kCubesLayer) SimplePool::RixPool::ReturnObject(go);
}

}  // namespace Game
