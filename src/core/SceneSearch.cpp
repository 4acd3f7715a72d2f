/*
 * Finds a component by its registered class name, on one object or depth-first through the current
 * scene. Both lookups take the class's entry from the registry and let its fromComponent test each
 * component.
 */
#include "core/SceneSearch.h"

#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

namespace BaseCore {

namespace {
Engine::Component* Search(Engine::GameObject* go, const Engine::ClassInfo* info) {
  // An inactive object ends the search of its whole branch, since its children count as inactive
  // in the hierarchy too.
  if (!go->activeInHierarchy()) return nullptr;
  for (Engine::Component* c : go->GetComponents<Engine::Component>())
    if (info->fromComponent(c)) return c;
  for (size_t i = 0; i < go->ChildCount(); ++i)
    if (Engine::Component* c = Search(go->ChildAt(i), info)) return c;
  return nullptr;
}
}  // namespace

Engine::Component* FindComponentByClassName(const Engine::GameObject* object, const char* className) {
  const Engine::ClassInfo* info = Engine::ClassRegistry::Find(className);
  // An unregistered name, a class without a component conversion and a null object all give null.
  if (!info || !info->fromComponent || !object) return nullptr;
  for (Engine::Component* c : object->GetComponents<Engine::Component>())
    if (info->fromComponent(c)) return c;
  return nullptr;
}

Engine::Component* FindComponentByClassName(const char* className) {
  const Engine::ClassInfo* info = Engine::ClassRegistry::Find(className);
  Engine::Scene* scene = Engine::Scene::Current();
  if (!info || !info->fromComponent || !scene) return nullptr;
  for (Engine::Transform* root : scene->RootTransforms())
    if (Engine::Component* c = Search(root->gameObject(), info)) return c;
  return nullptr;
}

}  // namespace BaseCore
