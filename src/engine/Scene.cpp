/*
 * Builds object trees, takes their components through awakening, enabling, starting and the
 * per-frame hooks, and tears them down again. Activation first settles which objects changed state
 * and only then runs callbacks; enabling a component puts it in the update lists and queues its
 * start. The start queue has to be run before the walks, because a walk passes over components
 * that have not started. Deferred destruction only marks and queues, and the flush then goes
 * through the immediate path. Callbacks may change the scene midway, hence the handles, index
 * loops and emptied list slots.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Sequence.h"

namespace Engine {

namespace {
Scene* g_current = nullptr;
// Indexed like _lists, and the Run functions pass the same numbers to Walk, so a change of order
// must be made in all three places.
constexpr uint8_t kListHook[3] = {Component::kHookUpdate, Component::kHookFixedUpdate, Component::kHookLateUpdate};
}  // namespace

Scene::Scene(std::string name) : _name(std::move(name)) {
  // A scene built while another is current does not replace it; SetCurrent does that.
  if (!g_current) g_current = this;
}

Scene::~Scene() {
  // Runs before g_current is cleared, so handlers of the current scene can still reach it through
  // Current().
  DestroyAll(true);
  if (g_current == this) g_current = nullptr;
}

Scene* Scene::Current() { return g_current; }
void Scene::SetCurrent(Scene* scene) { g_current = scene; }

// ---- creation --------------------------------------------------------------
GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  GameObject* go = new GameObject(this, std::move(name));
  ++_objectCount;
  go->_transform->SetParentInternal(parent);
  go->_activeInHierarchy = parent ? parent->gameObject()->activeInHierarchy() : true;
  return go;
}

GameObject* Scene::CreateObjectUnderConstruction(std::string name, Transform* parent) {
  GameObject* go = new GameObject(this, std::move(name));
  ++_objectCount;
  // CollectChanges stops at an object with this flag, so activating a parent meanwhile wakes
  // nothing in the unfinished tree.
  go->_constructing = true;
  go->_transform->SetParentInternal(parent);
  // Starting as inactive is what makes FinishConstruction see the object as changed and activate
  // it.
  go->_activeInHierarchy = false;
  return go;
}

void Scene::FinishConstruction(const std::vector<GameObject*>& roots) {
  std::vector<GameObject*> changed;
  for (GameObject* root : roots) {
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      // Cleared through the whole tree before collecting, since CollectChanges would turn back at
      // a flagged child and leave its branch off.
      g->_constructing = false;
      for (Transform* c : g->_transform->children()) stack.push_back(c->gameObject());
    }
    Transform* parent = root->_transform->parent();
    CollectChanges(root, parent ? parent->gameObject()->activeInHierarchy() : true, changed);
  }
  // One run for all roots: the first Awake already finds every tree unflagged and its active state
  // set.
  RunActivation(changed);
}

// ---- activation ------------------------------------------------------------
void Scene::CollectChanges(GameObject* go, bool parentActive, std::vector<GameObject*>& changed) {
  if (go->_constructing || go->_destroying) return;
  bool now = parentActive && go->_activeSelf;
  if (now == go->_activeInHierarchy) return;  // the subtree below is unchanged too
  go->_activeInHierarchy = now;
  // Parents are added before their children, so callbacks run from the top down.
  changed.push_back(go);
  for (Transform* c : go->_transform->children()) CollectChanges(c->gameObject(), now, changed);
}

namespace {
// Takes the activation buffers of the next nesting depth for one walk.
template <class Buffers> class ActivationScope {
 public:
  // Example: RefreshActive at depth 0 takes set 0 for its changed list and RunActivation takes set
  // 1 for its handles. An OnEnable that switches another object on then uses sets 2 and 3, leaving
  // the outer lists untouched.
  ActivationScope(std::vector<std::unique_ptr<Buffers>>& all, size_t& depth) : _depth(depth) {
    if (all.size() <= depth) all.push_back(std::make_unique<Buffers>());
    _buffers = all[depth].get();  // stable: the pointee does not move when `all` grows
    ++_depth;
  }
  ~ActivationScope() { --_depth; }
  Buffers& operator*() const { return *_buffers; }

 private:
  size_t& _depth;
  Buffers* _buffers;
};
}  // namespace

void Scene::RefreshActive(GameObject* root) {
  Transform* parent = root->_transform->parent();
  bool parentActive = parent ? parent->gameObject()->activeInHierarchy() : true;
  ActivationScope<ActivationBuffers> scope(_activationBuffers, _activationDepth);
  std::vector<GameObject*>& changed = (*scope).changed;
  changed.clear();
  CollectChanges(root, parentActive, changed);
  RunActivation(changed);
}

void Scene::RunActivation(const std::vector<GameObject*>& changed) {
  if (changed.empty()) return;
  ActivationScope<ActivationBuffers> scope(_activationBuffers, _activationDepth);
  // Handles: a callback may destroy objects of the same walk.
  std::vector<Ref<GameObject>>& refs = (*scope).refs;
  refs.assign(changed.begin(), changed.end());
  for (auto& r : refs) {
    GameObject* g = r.Get();
    if (!g || g->_destroying) continue;
    // The state is read again here because an earlier callback may have flipped it since the list
    // was collected.
    if (g->_activeInHierarchy) ActivateComponents(g);
    else DeactivateComponents(g);
  }
}

void Scene::ActivateComponents(GameObject* go) {
  // By index with the size read each time, as a callback may add components and move the vector's
  // storage.
  for (size_t i = 0; i < go->_components.size(); ++i) {
    if (!go->_activeInHierarchy) return;  // a callback switched it off again
    Component* c = go->_components[i].get();
    if (c->_pendingDestroy) continue;
    AwakeAndEnable(c);
  }
}

void Scene::DeactivateComponents(GameObject* go) {
  for (size_t i = 0; i < go->_components.size(); ++i) {
    if (go->_activeInHierarchy) return;
    Component* c = go->_components[i].get();
    // Only a component that was enabled gets OnDisable, which keeps the two calls paired.
    if (c->_enabledCalled) DisableComponent(c);
  }
}

void Scene::AwakeAndEnable(Component* c) {
  Ref<Component> ref(c);
  if (!c->_awoken) {
    // Set before the call, so a nested activation from within Awake cannot run it twice.
    c->_awoken = true;
    c->Awake();
    if (!ref) return;
  }
  // Awake runs even for a component that is switched off; OnEnable also needs its own switch on
  // and the object still active after Awake.
  if (c->_enabled && !c->_enabledCalled && c->_gameObject->_activeInHierarchy) EnableComponent(c);
}

void Scene::EnableComponent(Component* c) {
  if (c->_enabledCalled) return;
  c->_enabledCalled = true;
  AddToLists(c);
  // Enabled, disabled and enabled again before the next RunStarts, a component still has just one
  // queue entry.
  if (!c->_started && !c->_startQueued) {
    c->_startQueued = true;
    _startQueue.emplace_back(c);
  }
  c->OnEnable();
}

void Scene::DisableComponent(Component* c) {
  if (!c->_enabledCalled) return;
  // Cleared before OnDisable, so a handler that leads back here returns at once.
  c->_enabledCalled = false;
  RemoveFromLists(c);
  SequenceScheduler::Current().StopAllOwnedBy(c);
  c->OnDisable();
}

// ---- update lists ----------------------------------------------------------
void Scene::AddToLists(Component* c) {
  for (int l = 0; l < 3; ++l) {
    if (!(c->_hooks & kListHook[l]) || c->_listIndex[l] >= 0) continue;
    c->_listIndex[l] = static_cast<int>(_lists[l].size());
    _lists[l].push_back(c);
  }
}

void Scene::RemoveFromLists(Component* c) {
  for (int l = 0; l < 3; ++l) {
    int i = c->_listIndex[l];
    if (i < 0) continue;
    // The slot is emptied, not erased: the other components' stored indices and the position of a
    // running walk stay valid.
    _lists[l][static_cast<size_t>(i)] = nullptr;
    c->_listIndex[l] = -1;
    _listDirty[l] = true;
  }
}

void Scene::CompactList(int l) {
  // Closing gaps under a running walk would make it skip entries. Walks are counted, so a nested
  // one cannot allow it too early.
  if (!_listDirty[l] || _walking[l] > 0) return;
  auto& list = _lists[l];
  size_t w = 0;
  for (size_t r = 0; r < list.size(); ++r) {
    Component* c = list[r];
    if (!c) continue;
    // Example: A, null, B, null, C becomes A, B, C; B's index goes from 2 to 1 and C's from 4 to
    // 2. Order is kept.
    c->_listIndex[l] = static_cast<int>(w);
    list[w++] = c;
  }
  list.resize(w);
  _listDirty[l] = false;
}

void Scene::Walk(int l, void (Component::*hook)()) {
  ++_walking[l];
  auto& list = _lists[l];
  // The size is read each round, so components enabled during the walk are reached too, but are
  // passed over until started.
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (c && c->_started) (c->*hook)();
  }
  --_walking[l];
  CompactList(l);
}

void Scene::RunStarts() {
  // Only the runtime calls this, between phases; components queued by a
  // Start are taken by the next round of the loop below.
  if (_runningStarts) return;
  struct Guard {
    bool& flag;
    std::vector<Ref<Component>>& batch;
    ~Guard() {
      flag = false;
      batch.clear();
    }
  };
  _runningStarts = true;
  Guard guard{_runningStarts, _startBatch};
  while (!_startQueue.empty()) {
    // After the swap, anything a Start enables goes into the other vector, not the one being
    // iterated.
    _startBatch.swap(_startQueue);
    for (size_t i = 0; i < _startBatch.size(); ++i) {
      Component* c = _startBatch[i].Get();
      if (!c) continue;
      // Cleared even when the start is skipped below; otherwise EnableComponent would not queue
      // the component again.
      c->_startQueued = false;
      if (c->_started || !c->_enabledCalled) continue;  // queued again when next enabled
      c->_started = true;
      c->Start();
    }
    _startBatch.clear();
  }
}

void Scene::RunFixedUpdate() { Walk(1, &Component::FixedUpdate); }
void Scene::RunUpdate() { Walk(0, &Component::Update); }
void Scene::RunLateUpdate() { Walk(2, &Component::LateUpdate); }

void Scene::BroadcastApplicationPause(bool paused) {
  for (Component* c : FindObjectsOfType<Component>()) c->OnApplicationPause(paused);
}

void Scene::BroadcastApplicationQuit() {
  // Handles, because one quit handler may destroy components found for a later call.
  std::vector<Ref<Component>> all;
  for (Component* c : FindObjectsOfType<Component>()) all.emplace_back(c);
  for (auto& r : all)
    if (Component* c = r.Get(); c && c->_enabledCalled) c->OnApplicationQuit();
}

// ---- destruction -----------------------------------------------------------
void Scene::Destroy(GameObject* object) {
  if (!object || object->_pendingDestroy || object->_destroying) return;
  object->_pendingDestroy = true;
  _destroyQueue.emplace_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || component->_pendingDestroy) return;
  if (dynamic_cast<Transform*>(component)) {
    Log::Error("A Transform cannot be destroyed on its own; destroy its GameObject instead");
    return;
  }
  // ActivateComponents skips marked components, so one destroyed before its object is switched on
  // never wakes.
  component->_pendingDestroy = true;
  _destroyComponentQueue.emplace_back(component);
}

void Scene::MarkDestroying(GameObject* go) {
  // The whole subtree is marked before any OnDestroy runs, so a handler destroying part of it has
  // no effect and nothing is deleted twice.
  go->_destroying = true;
  for (Transform* c : go->_transform->children()) MarkDestroying(c->gameObject());
}

void Scene::CallOnDestroy(GameObject* go) {
  for (size_t i = 0; i < go->_components.size(); ++i) {
    Component* c = go->_components[i].get();
    // OnDestroy pairs with Awake: a component that never woke gets neither.
    if (c->_awoken && !dynamic_cast<Transform*>(c)) c->OnDestroy();
  }
  // Children may be re-parented by a handler; copied first, onto one stack
  // shared by the whole walk (indices, not iterators: deeper calls grow it).
  const size_t from = _destroyKids.size();
  _destroyKids.insert(_destroyKids.end(), go->_transform->children().begin(), go->_transform->children().end());
  const size_t to = _destroyKids.size();
  for (size_t i = from; i < to; ++i)
    if (Transform* t = _destroyKids[i]; t->parent() == go->_transform) CallOnDestroy(t->gameObject());
  // Example: three children fill slots 0 to 2, and the first child's own two fill 3 and 4. Cutting
  // back to 3 restores the caller's range.
  _destroyKids.resize(from);
}

void Scene::CountTracked(Transform* from, int count) {
  for (Transform* t = from; t; t = t->_parent) t->gameObject()->_trackedBelow += count;
}

void Scene::SubtreeLeaves(GameObject* go) {
  if (go->_trackedBelow == 0) return;
  ++_trackedStamp;
  // Reads the old parent, so it must run before _parent changes; SubtreeArrives needs the new
  // parent already set.
  CountTracked(go->_transform->_parent, -go->_trackedBelow);
}

void Scene::SubtreeArrives(GameObject* go) {
  if (go->_trackedBelow == 0) return;
  ++_trackedStamp;
  CountTracked(go->_transform->_parent, go->_trackedBelow);
}

void Scene::DeleteTree(GameObject* go) {
  TransformList kids;
  // The list is taken over first, so deleting children does not touch the list being iterated.
  kids.swap(go->_transform->_children);
  for (Transform* t : kids) {
    t->_parent = nullptr;
    DeleteTree(t->gameObject());
  }
  --_objectCount;
  delete go;
}

void Scene::DestroyImmediate(GameObject* go) {
  if (!go || go->_destroying) return;
  // Switch the subtree off first so that OnDisable runs for whatever ran OnEnable.
  if (go->_activeInHierarchy) {
    bool self = go->_activeSelf;
    // Switched off only for the walk; the object's own setting is put back so that OnDestroy
    // handlers can still read it.
    go->_activeSelf = false;
    RefreshActive(go);
    go->_activeSelf = self;
  }
  // Must follow RefreshActive, because CollectChanges ignores objects marked as destroying and
  // OnDisable would not run through it.
  MarkDestroying(go);
  // A handler may have destroyed part of the tree already; what remains is ours.
  for (size_t i = 0; i < go->_components.size(); ++i) {
    Component* c = go->_components[i].get();
    if (c->_enabledCalled) DisableComponent(c);
  }
  CallOnDestroy(go);
  Transform* t = go->_transform;
  auto& list = t->_parent ? t->_parent->_children : _roots;
  auto it = std::find(list.begin(), list.end(), t);
  if (it != list.end()) list.erase(it);
  // Takes this tree's tracked count off the ancestors while the parent link still exists.
  SubtreeLeaves(go);
  t->_parent = nullptr;
  DeleteTree(go);
}

void Scene::DestroyImmediate(Component* c) {
  if (!c) return;
  GameObject* go = c->_gameObject;
  if (dynamic_cast<Transform*>(c)) {
    Log::Error("A Transform cannot be destroyed on its own; destroy its GameObject instead");
    return;
  }
  if (c->_enabledCalled) DisableComponent(c);
  if (c->_awoken) c->OnDestroy();
  auto& comps = go->_components;
  ++_trackedStamp;  // a searcher may have read this object's other components
  // Starts at the object itself, whose count includes its own components.
  if (c->_tracked) CountTracked(go->_transform, -1);
  if (c->_isBody) std::erase(go->_bodies, c);
  for (auto it = comps.begin(); it != comps.end(); ++it)
    if (it->get() == c) {
      // Moved out first, so the destructor runs only after the vector has closed the gap.
      std::unique_ptr<Component> dying = std::move(*it);
      comps.erase(it);
      break;
    }
}

void Scene::FlushDestroyed() {
  // The queues trade buffers with the flush's own, so both keep their
  // capacity; a flush inside a flush (a handler unloading) takes fresh ones.
  std::vector<Ref<Component>> ownComps;
  std::vector<Ref<GameObject>> ownObjs;
  const bool outer = !_flushing;
  std::vector<Ref<Component>>& comps = outer ? _flushComps : ownComps;
  std::vector<Ref<GameObject>>& objs = outer ? _flushObjs : ownObjs;
  _flushing = true;
  // Handlers may queue more destruction, so rounds repeat until both queues are empty.
  while (!_destroyQueue.empty() || !_destroyComponentQueue.empty()) {
    comps.clear();
    comps.swap(_destroyComponentQueue);
    for (auto& r : comps)
      if (Component* c = r.Get()) DestroyImmediate(c);
    objs.clear();
    objs.swap(_destroyQueue);
    for (auto& r : objs)
      if (GameObject* g = r.Get()) DestroyImmediate(g);
  }
  comps.clear();
  objs.clear();
  if (outer) _flushing = false;
  // Removes the slots emptied since the last compaction; a list still being walked is left for
  // Walk to compact.
  for (int l = 0; l < 3; ++l) CompactList(l);
}

void Scene::DestroyAll(bool includeDontDestroyOnLoad) {
  // Copied as handles, since each DestroyImmediate edits _roots and its handlers may destroy other
  // roots.
  std::vector<Ref<GameObject>> roots;
  for (Transform* t : _roots)
    if (includeDontDestroyOnLoad || !t->gameObject()->dontDestroyOnLoad()) roots.emplace_back(t->gameObject());
  for (auto& r : roots)
    if (GameObject* g = r.Get()) DestroyImmediate(g);
  _startQueue.clear();
  FlushDestroyed();
}

GameObject* Scene::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  // For "Canvas/Menu/Play" this is "Canvas", and FindChild gets "Menu/Play". If that fails, later
  // roots of the same name are tried.
  const std::string_view first = path.substr(0, slash);
  for (Transform* t : _roots) {
    if (t->gameObject()->name() != first) continue;
    if (slash == std::string_view::npos) return t->gameObject();
    if (GameObject* g = t->gameObject()->FindChild(path.substr(slash + 1))) return g;
  }
  return nullptr;
}

}  // namespace Engine
