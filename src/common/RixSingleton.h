#pragma once
// Base of a component that has one registered live instance per type.
// A second instance logs an error, stays in the scene and is not registered;
// destroying the registered one clears the registration.
//
//   class RixPool : public SimplePool::RixSingleton<RixPool> { ... };
//
// Derived classes that override Awake or OnDestroy call the base's first.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace SimplePool {

template <class T> class RixSingleton : public Engine::Component {
 public:
  static T* Instance() { return _instance.Get(); }
  static bool IsInstantiated() {
    T* t = _instance.Get();
    return t && !t->gameObject()->IsPendingDestroy();
  }

  void Awake() override {
    if (T* existing = _instance.Get()) {
      Engine::Log::Error("[" + Engine::ClassInfoOf<T>()->fullName + "] '" + gameObject()->name() +
                         "' trying to instantiate a second instance of singleton class previously created in '" +
                         existing->gameObject()->name() + "'");
      return;
    }
    _instance = static_cast<T*>(this);
  }

  void OnDestroy() override {
    if (_instance.Get() == static_cast<T*>(this)) _instance.Reset();
  }

 protected:
  static inline Engine::Ref<T> _instance;
};

}  // namespace SimplePool
