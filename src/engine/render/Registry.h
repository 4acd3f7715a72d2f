#pragma once
// Lists of the enabled render components of one kind, walked by the
// renderer and the animation module every frame. A component adds itself in
// OnEnable and removes itself in OnDisable; removal swaps in the last entry,
// so both are O(1) and the lists never allocate once warm.
//
// A registered type declares `int _registryIndex = -1;` and befriends
// Registry<T>.
#include <vector>

namespace Engine {

template <class T> class Registry {
 public:
  static void Add(T* c) {
    if (c->_registryIndex >= 0) return;
    c->_registryIndex = static_cast<int>(s_items.size());
    s_items.push_back(c);
  }
  static void Remove(T* c) {
    int i = c->_registryIndex;
    if (i < 0) return;
    T* last = s_items.back();
    s_items[static_cast<size_t>(i)] = last;
    last->_registryIndex = i;
    s_items.pop_back();
    c->_registryIndex = -1;
  }
  static const std::vector<T*>& All() { return s_items; }

 private:
  static inline std::vector<T*> s_items;
};

}  // namespace Engine
