#include "engine/GameObject.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace Engine {

GameObject::GameObject(Scene* scene, std::string name) : _scene(scene), _name(std::move(name)) {
  // Room for the transform and the few components most objects carry: one
  // allocation for the list instead of one per growth.
  _components.reserve(4);
  auto t = std::make_unique<Transform>();
  _transform = t.get();
  t->_gameObject = this;
  t->_awoken = true;  // a transform has no hooks of its own
  _components.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Nothing finds these bodies while the components go: they go too.
  _bodies.clear();
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("GameObject '" + _name + "': layer " + std::to_string(layer) + " is outside 0-31");
    return;
  }
  // An unchanged layer returns early, so the transform's stamp does not move for nothing.
  if (_layer == layer) return;
  _layer = layer;
  // Physics re-files the object's colliders when it next sees the
  // transform's change stamp move, so it need not poll every layer.
  _transform->Touch();
}

void GameObject::SetActive(bool value) {
  if (_activeSelf == value) return;
  _activeSelf = value;
  // During construction only the flag is stored, so no component is woken on a half-built object.
  if (!_constructing) _scene->RefreshActive(this);
}

void GameObject::OnParentChanged(bool /*wasActiveInHierarchy*/) {
  if (!_constructing) _scene->RefreshActive(this);
}

Component* GameObject::AddComponentInternal(std::unique_ptr<Component> component, uint8_t hooks) {
  Component* c = component.get();
  c->_gameObject = this;
  c->_hooks = hooks;
  _components.push_back(std::move(component));
  ++_scene->_trackedStamp;  // a searcher may have read this object's other components
  if (c->_tracked) Scene::CountTracked(_transform, 1);
  if (c->_isBody) _bodies.push_back(c);
  if (!_constructing && _activeInHierarchy) _scene->AwakeAndEnable(c);
  return c;
}

size_t GameObject::ChildCount() const { return _transform->children().size(); }
// The index is not checked and must be below ChildCount().
GameObject* GameObject::ChildAt(size_t index) const { return _transform->children()[index]->gameObject(); }
void GameObject::SetDontDestroyOnLoad(bool value) {
  if (value && Parent()) {
    std::string message = Path();
    message += " is kept across scene loads only as a top-level object; it goes with its parent";
    Log::Warning(message);
  }
  // The flag is stored even after the warning.
  _dontDestroyOnLoad = value;
}

GameObject* GameObject::Parent() const { return _transform->parent() ? _transform->parent()->gameObject() : nullptr; }

GameObject* GameObject::FindChild(std::string_view path) const {
  Transform* t = _transform->Find(path);
  return t ? t->gameObject() : nullptr;
}

std::string GameObject::Path() const {
  std::string p = _name;
  // Each ancestor is put in front, so "Hand" becomes "Arm/Hand" and then "Body/Arm/Hand".
  for (Transform* t = _transform->parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
  return p;
}

}  // namespace Engine
