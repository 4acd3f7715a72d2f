#pragma once
// Finding a scene's single-instance service by its registered class name,
// for start-up code that sees the service's type only as a forward
// declaration. A class that is not part of the build finds nothing.
#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class GameObject;
}

namespace BaseCore {

// The first component of the named class (or a class derived from it) on an
// active object of the current scene, or null.
Engine::Component* FindComponentByClassName(const char* className);

template <class T> Engine::Ref<T> FindService(const char* className) {
  const Engine::Object* found = FindComponentByClassName(className);
  return Engine::Ref<T>::FromObjectUnchecked(found);
}

// The first component of the named class (or a class derived from it) on
// `object` itself, active or not, or null.
Engine::Component* FindComponentByClassName(const Engine::GameObject* object, const char* className);

template <class T> Engine::Ref<T> FindServiceOn(const Engine::GameObject* object, const char* className) {
  const Engine::Object* found = object ? FindComponentByClassName(object, className) : nullptr;
  return Engine::Ref<T>::FromObjectUnchecked(found);
}

}  // namespace BaseCore
