#pragma once
// The scene: owns every live GameObject and runs the component lifecycle.
//
// Structural changes are safe at any time: objects created during a walk of
// the update lists start receiving Update on the next frame (after their
// Start), components disabled or destroyed during a walk are skipped, and
// Destroy() takes effect at the end of the frame (FlushDestroyed).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace Engine {

class Scene {
 public:
  explicit Scene(std::string name = "Scene");
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene of the running runtime (or of the innermost test context).
  static Scene* Current();
  static void SetCurrent(Scene* scene);

  const std::string& name() const { return _name; }

  // A new, empty, active object. Components added to it run their lifecycle
  // at once when it is active in the hierarchy.
  GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
  // The same, but nothing runs until FinishConstruction(root): used by the
  // template loader to build a whole tree before its first Awake.
  GameObject* CreateObjectUnderConstruction(std::string name, Transform* parent);
  void FinishConstruction(GameObject* root) { FinishConstruction(std::vector<GameObject*>{root}); }
  void FinishConstruction(const std::vector<GameObject*>& roots);

  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DestroyImmediate(GameObject* go);
  void DestroyImmediate(Component* component);
  // Everything not marked to survive scene loads, at once.
  void DestroyAll(bool includeDontDestroyOnLoad = true);

  // Root object by name, or a path of names ("Canvas/Menu/Play").
  GameObject* Find(std::string_view path) const;
  template <class T> T* FindObjectOfType(bool includeInactive = false) const;
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // The same into a vector the caller keeps (cleared first): no allocation
  // once its capacity suffices, for searches made every frame.
  template <class T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
  // The same for a type whose components are tracked (Component::MarkTracked
  // in its constructor): walks only the branches that hold tracked
  // components, so objects and pools without any cost nothing.
  template <class T> void FindTrackedObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;

  const TransformList& RootTransforms() const { return _roots; }
  TransformList& MutableRootTransforms() { return _roots; }
  size_t ObjectCount() const { return _objectCount; }
  // Moves whenever a component is added or removed, or an object holding a
  // tracked component (Component::MarkTracked), or one above it, moves to
  // another parent or sibling place or is destroyed. Switching objects on
  // and off leaves it alone, and so do the moves of objects with nothing
  // tracked below them (pooled bullets and cubes): what a search for
  // tracked types found with includeInactive, and the components of those
  // objects and of their parents, hold while the stamp stands still.
  uint64_t TrackedStamp() const { return _trackedStamp; }
  size_t UpdateListSize() const { return _lists[0].size(); }

  // Frame phases, called by the runtime.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void FlushDestroyed();
  void BroadcastApplicationPause(bool paused);
  void BroadcastApplicationQuit();

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  void RefreshActive(GameObject* root);
  void RunActivation(const std::vector<GameObject*>& changed);
  void CollectChanges(GameObject* go, bool parentActive, std::vector<GameObject*>& changed);
  void ActivateComponents(GameObject* go);
  void DeactivateComponents(GameObject* go);
  void AwakeAndEnable(Component* c);
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void AddToLists(Component* c);
  void RemoveFromLists(Component* c);
  void Walk(int list, void (Component::*hook)());
  void CompactList(int list);
  void MarkDestroying(GameObject* go);
  void CallOnDestroy(GameObject* go);
  void DeleteTree(GameObject* go);
  // Adds `count` tracked components to `from` and every object above it.
  static void CountTracked(Transform* from, int count);
  // The tree of `go` leaves its parent (or the roots) for another place:
  // the counts above it follow and, when it holds tracked components, the
  // stamp moves.
  void SubtreeLeaves(GameObject* go);
  void SubtreeArrives(GameObject* go);
  template <class T> static void FindIn(const GameObject* go, bool includeInactive, std::vector<T*>* all, T** first);
  template <class T> static void FindTrackedIn(const GameObject* go, bool includeInactive, std::vector<T*>& all);

  std::string _name;
  TransformList _roots;
  std::vector<Component*> _lists[3];  // Update, FixedUpdate, LateUpdate
  bool _listDirty[3] = {false, false, false};
  int _walking[3] = {0, 0, 0};
  std::vector<Ref<Component>> _startQueue;
  // The queue being started; swapped with _startQueue so that both keep
  // their capacity and enabling components in play allocates nothing.
  std::vector<Ref<Component>> _startBatch;
  bool _runningStarts = false;
  // Reused by activation walks, one set per nesting depth (an OnEnable may
  // switch other objects on), so SetActive in play allocates nothing.
  struct ActivationBuffers {
    std::vector<GameObject*> changed;
    std::vector<Ref<GameObject>> refs;
  };
  std::vector<std::unique_ptr<ActivationBuffers>> _activationBuffers;
  size_t _activationDepth = 0;
  std::vector<Ref<GameObject>> _destroyQueue;
  std::vector<Ref<Component>> _destroyComponentQueue;
  // Reused by FlushDestroyed and CallOnDestroy: destroying in play allocates
  // nothing once they have grown.
  std::vector<Ref<GameObject>> _flushObjs;
  std::vector<Ref<Component>> _flushComps;
  bool _flushing = false;
  std::vector<Transform*> _destroyKids;
  size_t _objectCount = 0;
  uint64_t _trackedStamp = 1;
};

template <class T> void Scene::FindIn(const GameObject* go, bool includeInactive, std::vector<T*>* all, T** first) {
  if (!includeInactive && !go->activeInHierarchy()) return;
  for (size_t i = 0; i < go->componentCount(); ++i)
    if (auto* t = ComponentCast<T>(go->componentAt(i))) {
      if (first) {
        *first = t;
        return;
      }
      all->push_back(t);
    }
  for (Transform* c : go->transform()->children()) {
    FindIn<T>(c->gameObject(), includeInactive, all, first);
    if (first && *first) return;
  }
}

template <class T> T* Scene::FindObjectOfType(bool includeInactive) const {
  T* found = nullptr;
  for (Transform* r : _roots) {
    FindIn<T>(r->gameObject(), includeInactive, nullptr, &found);
    if (found) return found;
  }
  return nullptr;
}

template <class T> std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> all;
  for (Transform* r : _roots) FindIn<T>(r->gameObject(), includeInactive, &all, nullptr);
  return all;
}

template <class T> void Scene::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  for (Transform* r : _roots) FindIn<T>(r->gameObject(), includeInactive, &out, nullptr);
}

template <class T> void Scene::FindTrackedIn(const GameObject* go, bool includeInactive, std::vector<T*>& all) {
  if (go->_trackedBelow == 0 || (!includeInactive && !go->activeInHierarchy())) return;
  for (size_t i = 0; i < go->componentCount(); ++i) {
    Component* c = go->componentAt(i);
    if (c->tracked())
      if (auto* t = ComponentCast<T>(c)) all.push_back(t);
  }
  for (Transform* c : go->transform()->children()) FindTrackedIn<T>(c->gameObject(), includeInactive, all);
}

template <class T> void Scene::FindTrackedObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
  out.clear();
  for (Transform* r : _roots) FindTrackedIn<T>(r->gameObject(), includeInactive, out);
}

// Shorthands for the current scene.
inline void Destroy(GameObject* object) { Scene::Current()->Destroy(object); }
inline void Destroy(Component* component) { Scene::Current()->Destroy(component); }

}  // namespace Engine
