#pragma once
// Scene objects. A GameObject belongs to one scene, owns its components and,
// through its Transform, its children. Create them through the scene
// (Scene::CreateObject) or by instantiating a template; remove them with
// Destroy (deferred to the end of the frame) or DestroyImmediate.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"

namespace Engine {

class Scene;
class Transform;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return _tag == tag; }
  int layer() const { return _layer; }
  void SetLayer(int layer);

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool value);

  Transform* transform() const { return _transform; }
  Scene* scene() const { return _scene; }
  // Destroy was called and the object goes at the end of this frame.
  bool IsPendingDestroy() const { return _pendingDestroy; }
  // Its tree is being destroyed right now (OnDisable and OnDestroy handlers
  // see this). A handler that moves it out of that tree, under an object
  // that stays, saves it and everything under it.
  bool IsBeingDestroyed() const { return _destroying; }
  // Kept when the scene is unloaded (the fade screen, for one). Only a
  // top-level object is kept, with everything under it; set on a child, the
  // flag is ignored with a warning (the child goes with its parent).
  void SetDontDestroyOnLoad(bool value);
  bool dontDestroyOnLoad() const { return _dontDestroyOnLoad; }

  // Adds a component; Awake and OnEnable run at once when the object is
  // active in the hierarchy (unless the scene is still being built).
  template <class T, class... Args> T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AddComponentInternal(std::move(c), Component::HookMask<T>());
    return raw;
  }
  // For the template loader: a component made by a registered factory.
  Component* AddComponentInternal(std::unique_ptr<Component> component, uint8_t hooks);

  template <class T> T* GetComponent() const {
    for (const auto& c : _components)
      if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T> void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : _components)
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    GetComponents(out);
    return out;
  }
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;

  size_t componentCount() const { return _components.size(); }
  // Room for `n` components in all (the template loader knows the count).
  void ReserveComponents(size_t n) { _components.reserve(n); }
  Component* componentAt(size_t i) const { return _components[i].get(); }
  // Its physics bodies (Component::isBody), in the order they were added;
  // usually none or one.
  const std::vector<Component*, BlockAllocator<Component*>>& bodies() const { return _bodies; }

  size_t ChildCount() const;
  GameObject* ChildAt(size_t index) const;
  GameObject* Parent() const;

  // Child by path of names, e.g. "Body/Turret"; null when absent.
  GameObject* FindChild(std::string_view path) const;
  // Path of names from the root, e.g. "Level/Track/Start".
  std::string Path() const;

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  GameObject(Scene* scene, std::string name);
  void OnParentChanged(bool wasActiveInHierarchy);

  Scene* _scene;
  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = false;
  bool _pendingDestroy = false;
  bool _dontDestroyOnLoad = false;
  bool _constructing = false;
  bool _destroying = false;
  // Tracked components (Component::MarkTracked) on this object and below:
  // searches for tracked types skip the branches without any.
  int _trackedBelow = 0;
  Transform* _transform = nullptr;
  std::vector<std::unique_ptr<Component>, BlockAllocator<std::unique_ptr<Component>>> _components;
  std::vector<Component*, BlockAllocator<Component*>> _bodies;
};

}  // namespace Engine

namespace Engine {

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (size_t i = 0, n = ChildCount(); i < n; ++i)
    if (T* t = ChildAt(i)->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T> void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy) return;
  GetComponents(out);
  for (size_t i = 0, n = ChildCount(); i < n; ++i) ChildAt(i)->GetComponentsInChildren(out, includeInactive);
}

template <class T> T* GameObject::GetComponentInParent() const {
  for (const GameObject* g = this; g; g = g->Parent())
    if (T* c = g->GetComponent<T>()) return c;
  return nullptr;
}

template <class T> T* Component::GetComponent() const { return _gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
  return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return _gameObject->GetComponentInParent<T>(); }

}  // namespace Engine
