#pragma once
// A list of calls made when something happens in the interface (a button's
// click, a first touch). Persistent calls are bound in designer data to a
// component and one of its reflected operations; listeners can be added in
// code too. Calls made on a destroyed target are skipped.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Object.h"

namespace Engine {

class Component;
struct MethodInfo;
class ClassInfo;

class EventList {
 public:
  EventList();
  EventList(const EventList& other);
  EventList& operator=(const EventList& other);
  ~EventList();

  void Invoke() const;
  int AddListener(std::function<void()> listener);
  void RemoveListener(int id);
  void RemoveAllListeners();  // code listeners only, as usual
  size_t PersistentCount() const { return _persistent.size(); }
  size_t ListenerCount() const { return _listeners.size(); }

  // Used by the loader.
  void AddPersistent(Component* target, const ClassInfo* cls, const MethodInfo* method, const nlohmann::json* argument);
  void ClearPersistent() { _persistent.clear(); }

 private:
  struct Persistent {
    Ref<Component> target;
    const ClassInfo* cls;
    const MethodInfo* method;
    std::shared_ptr<nlohmann::json> argument;
  };
  std::vector<Persistent> _persistent;
  std::vector<std::pair<int, std::function<void()>>> _listeners;
  int _nextId = 1;
};

}  // namespace Engine
