#pragma once
// A multicast event: an ordered list of subscribers called in subscription
// order. A subscriber is the pair (receiving object, operation):
//   - subscribing the same pair twice makes it run twice per raise;
//   - unsubscribing removes the last matching entry (absent: nothing);
//   - a raise works on the list as it stood when it began, so handlers may
//     subscribe and unsubscribe freely; their changes count from the next raise;
//   - a subscriber that is an engine Object and has been destroyed is skipped.
// Raising with no subscribers costs a pointer test.
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/Object.h"

namespace Engine {

template <class... Args> class Event {
 public:
  template <class C> void Subscribe(C* receiver, void (C::*method)(Args...)) {
    Entry e = MakeEntry(receiver, method);
    Mutable().push_back(std::move(e));
  }

  template <class C> void Unsubscribe(C* receiver, void (C::*method)(Args...)) {
    if (!_list) return;
    Entry probe = MakeEntry(receiver, method);
    const auto& list = *_list;
    for (size_t i = list.size(); i-- > 0;) {
      if (list[i].Matches(probe)) {
        auto& m = Mutable();
        m.erase(m.begin() + static_cast<long>(i));
        return;
      }
    }
  }

  // A free function or lambda under a caller-chosen key (for example the
  // subscribing object); Unsubscribe(key) removes the last one with that key.
  void Subscribe(const void* key, std::function<void(Args...)> fn) {
    Entry e;
    e.receiver = key;
    e.function = std::move(fn);
    e.isFunction = true;
    Mutable().push_back(std::move(e));
  }
  void Unsubscribe(const void* key) {
    if (!_list) return;
    const auto& list = *_list;
    for (size_t i = list.size(); i-- > 0;)
      if (list[i].isFunction && list[i].receiver == key) {
        auto& m = Mutable();
        m.erase(m.begin() + static_cast<long>(i));
        return;
      }
  }

  void Raise(Args... args) const {
    if (!_list || _list->empty()) return;
    std::shared_ptr<const std::vector<Entry>> snapshot = _list;  // the list as it stands now
    for (const Entry& e : *snapshot) {
      if (e.isObject && !HandleTable::Resolve(e.slot, e.generation)) continue;
      if (e.isFunction) e.function(args...);
      else e.thunk(e, args...);
    }
    snapshot.reset();
    // A list this raise held and that was replaced meanwhile is the spare
    // now: its entries go (what their functions hold is let go), its buffer stays.
    if (_spare && _spare.use_count() == 1) _spare->clear();
  }

  // Room for `n` subscribers from now on, for an event of a pooled object
  // whose first subscription would otherwise allocate in play.
  void Reserve(size_t n) { Mutable().reserve(n); }

  bool HasSubscribers() const { return _list && !_list->empty(); }
  size_t SubscriberCount() const { return _list ? _list->size() : 0; }
  void Clear() {
    _list.reset();
    _spare.reset();
  }

 private:
  struct Entry {
    const void* receiver = nullptr;
    alignas(void*) unsigned char method[2 * sizeof(void*)] = {};
    void (*thunk)(const Entry&, Args...) = nullptr;
    std::function<void(Args...)> function;
    bool isFunction = false;
    bool isObject = false;
    uint32_t slot = 0, generation = 0;

    bool Matches(const Entry& o) const {
      return !isFunction && receiver == o.receiver && thunk == o.thunk &&
             std::memcmp(method, o.method, sizeof(method)) == 0;
    }
  };

  template <class C> static Entry MakeEntry(C* receiver, void (C::*method)(Args...)) {
    static_assert(sizeof(method) <= sizeof(Entry::method));
    Entry e;
    e.receiver = receiver;
    std::memcpy(e.method, &method, sizeof(method));
    e.thunk = [](const Entry& self, Args... a) {
      void (C::*m)(Args...);
      std::memcpy(&m, self.method, sizeof(m));
      (static_cast<C*>(const_cast<void*>(self.receiver))->*m)(a...);
    };
    if constexpr (std::is_base_of_v<Object, C>) {
      const Object* o = receiver;
      e.isObject = true;
      e.slot = o->HandleSlot();
      e.generation = o->HandleGeneration();
    }
    return e;
  }

  std::vector<Entry>& Mutable() {
    // Copy on write: a raise in progress keeps its own snapshot. The list
    // that snapshot holds is kept as the spare once the raise is over, so an
    // event whose handlers subscribe while it is being raised (bullets made
    // by a shot) swaps between two lists instead of allocating a new one.
    if (!_list) {
      _list = std::make_shared<std::vector<Entry>>();
    } else if (_list.use_count() > 1) {
      std::shared_ptr<std::vector<Entry>> copy;
      if (_spare && _spare.use_count() == 1) {
        copy = std::move(_spare);
        *copy = *_list;  // reuses the spare's buffer once it is big enough
      } else {
        copy = std::make_shared<std::vector<Entry>>(*_list);
      }
      _spare = std::const_pointer_cast<std::vector<Entry>>(std::move(_list));
      _list = std::move(copy);
    }
    return const_cast<std::vector<Entry>&>(*_list);
  }

  std::shared_ptr<const std::vector<Entry>> _list;
  // A list a raise was using; ours again once that raise ends.
  mutable std::shared_ptr<std::vector<Entry>> _spare;
};

}  // namespace Engine
