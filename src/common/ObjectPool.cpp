/*
 * Hands out objects by name, reusing the oldest returned one and instantiating the name's template
 * when the queue runs dry.
 */
#include "common/ObjectPool.h"

#include "engine/GameObject.h"

namespace SimplePool {

CD_REGISTER_COMPONENT(ObjectPool);

void ObjectPool::Awake() {
  for (const TemplateData& data : _templateDatas) {
    _templates[data.name] = data._template;
    // Indexing alone creates the empty queue.
    _pools[data.name];
  }
  _templateDatas.clear();
}

Engine::GameObject* ObjectPool::GetObject(const std::string& name) {
  auto& queue = _pools[name];
  // Entries whose reference gives null are dropped on the way.
  while (!queue.empty())
    if (Engine::GameObject* go = queue.pop().Get()) return go;
  return Engine::Instantiate(_templates[name]);
}

void ObjectPool::ReturnObject(const std::string& name, Engine::GameObject* object) { _pools[name].push(object); }

}  // namespace SimplePool
