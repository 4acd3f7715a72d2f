#pragma once
// A plain pool of components of type T, all copies of one template. An
// element is free while its object is inactive in the hierarchy; users
// release an element by deactivating its object. The pool only grows.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Template.h"
#include "engine/Transform.h"

namespace SimplePool {

template <class T> class PoolMono {
 public:
  PoolMono(Engine::TemplateRef prefab, int count) : PoolMono(prefab, count, nullptr) {}
  PoolMono(Engine::TemplateRef prefab, int count, Engine::Transform* container)
      : _template(prefab), _container(container) {
    CreatePool(count);
  }

  const Engine::TemplateRef& prefab() const { return _template; }
  Engine::Transform* container() const { return _container.Get(); }
  bool autoExpand = false;

  // The first free element in creation order, activated; false when none.
  bool HasFreeElement(T*& element) {
    for (const Engine::Ref<T>& ref : _pool) {
      T* t = ref.Get();
      if (t && !t->gameObject()->activeInHierarchy()) {
        t->gameObject()->SetActive(true);
        element = t;
        return true;
      }
    }
    element = nullptr;
    return false;
  }

  // A free element, or a new active one when autoExpand; otherwise throws
  // std::runtime_error("There is no free elements in pool of type <T>").
  T* GetFreeElement() {
    T* element = nullptr;
    if (HasFreeElement(element)) return element;
    if (autoExpand) return CreateObject(true);
    throw std::runtime_error("There is no free elements in pool of type " + Engine::ClassInfoOf<T>()->fullName);
  }

  size_t size() const { return _pool.size(); }

 private:
  void CreatePool(int count) {
    for (int i = 0; i < count; ++i) CreateObject(false);
  }

  T* CreateObject(bool isActiveByDefault) {
    Engine::GameObject* go = Engine::Instantiate(_template, _container.Get());
    go->SetActive(isActiveByDefault);
    T* component = go->GetComponent<T>();
    _pool.push_back(component);
    return component;
  }

  Engine::TemplateRef _template;
  Engine::Ref<Engine::Transform> _container;
  std::vector<Engine::Ref<T>> _pool;
};

}  // namespace SimplePool
