#include "common/RixPool.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace SimplePool {

CD_REGISTER_COMPONENT(RixPool);

void RixPool::Awake() {
  RixSingleton<RixPool>::Awake();
  // A duplicate pool stays out of the way: it is not registered and makes
  // no copies.
  if (Instance() != this) return;
  for (const TemplateData& data : templateDatas) {
    if (!data._template) continue;
    const int key = data._template.GetInstanceID();
    for (int i = 0; i < data.initPoolSize; ++i) AddIdle(data._template, key);
  }
  templateDatas.clear();
  templateDatas.shrink_to_fit();
}

RixPool* RixPool::Live() { return IsInstantiated() ? Instance() : nullptr; }

void RixPool::AddIdle(const Engine::TemplateRef& t, int key) {
  Engine::GameObject* copy = Engine::Instantiate(t);
  copy->transform()->SetParent(transform(), true);  // keeps the template's pose
  _objectToPoolDict[copy->GetInstanceID()] = key;
  _pools[key].push(copy);
  copy->SetActive(false);
}

void RixPool::Warm(const Engine::TemplateRef& t, int count) {
  RixPool* pool = Live();
  if (!pool || !t) return;
  const int key = t.GetInstanceID();
  while (static_cast<int>(pool->_pools[key].size()) < count) pool->AddIdle(t, key);
}

Engine::GameObject* RixPool::MakeCopy(const Engine::TemplateRef& t, int key) {
  Engine::GameObject* copy = Engine::Instantiate(t);
  _objectToPoolDict[copy->GetInstanceID()] = key;
  return copy;
}

// The oldest idle copy of the template, or null when its queue is empty.
Engine::GameObject* RixPool::Take(const Engine::TemplateRef& t) {
  auto& queue = _pools[t.GetInstanceID()];
  while (!queue.empty()) {
    // Idle copies are children of the pool and die only with it; skipping a
    // dead one keeps a stray Destroy from handing out a null.
    if (Engine::GameObject* go = queue.pop().Get(); go && !go->IsPendingDestroy()) return go;
  }
  return nullptr;
}

Engine::GameObject* RixPool::GetObject(const Engine::TemplateRef& t) {
  RixPool* pool = Live();
  if (!pool) return Engine::Instantiate(t);
  if (Engine::GameObject* go = pool->Take(t)) return go;
  return pool->MakeCopy(t, t.GetInstanceID());
}

Engine::GameObject* RixPool::GetObject(const Engine::TemplateRef& t, const Engine::Vec3& position,
                                       const Engine::Quat& rotation, Engine::Transform* parent) {
  RixPool* pool = Live();
  if (!pool) return Engine::Instantiate(t, position, rotation, parent);
  if (Engine::GameObject* go = pool->Take(t)) {
    go->transform()->SetParent(parent, true);
    go->transform()->SetPositionAndRotation(position, rotation);
    return go;
  }
  Engine::GameObject* copy = Engine::Instantiate(t, position, rotation, parent);
  pool->_objectToPoolDict[copy->GetInstanceID()] = t.GetInstanceID();
  return copy;
}

void RixPool::ReturnObject(Engine::GameObject* object) {
  if (!object) return;
  RixPool* pool = Live();
  if (pool) {
    auto it = pool->_objectToPoolDict.find(object->GetInstanceID());
    if (it != pool->_objectToPoolDict.end()) {
      pool->_pools[it->second].push(object);
      object->transform()->SetParent(pool->transform(), true);
      object->SetActive(false);
      return;
    }
  }
  Engine::Destroy(object);
}

// Post-order: a pooled object's pooled children are listed before it, so
// each goes back on its own and no idle copy keeps another inside it.
void RixPool::CollectPooled(Engine::Transform* t) {
  for (Engine::Transform* child : t->children()) {
    Engine::GameObject* go = child->gameObject();
    if (go->IsPendingDestroy()) continue;
    CollectPooled(child);
    if (_objectToPoolDict.count(go->GetInstanceID())) _returning.push_back(go);
  }
}

int RixPool::ReturnPooledUnder(Engine::Transform* root) {
  RixPool* pool = Live();
  if (!pool || !root) return 0;
  const Engine::GameObject* self = pool->gameObject();
  if (self->IsBeingDestroyed() || self->IsPendingDestroy()) return 0;  // the scene is going: nothing to keep
  pool->_returning.clear();
  pool->CollectPooled(root);
  // Returning takes each object off its parent: collected first.
  for (Engine::GameObject* go : pool->_returning) {
    // Switched off before it moves: an object of a tree being destroyed
    // (already switched off with it) never wakes under the pool.
    go->SetActive(false);
    ReturnObject(go);
  }
  const int n = static_cast<int>(pool->_returning.size());
  pool->_returning.clear();
  return n;
}

size_t RixPool::IdleCount(const Engine::TemplateRef& t) const {
  auto it = _pools.find(t.GetInstanceID());
  return it == _pools.end() ? 0 : it->second.size();
}

}  // namespace SimplePool
