#pragma once
// A vector borrowed for one walk from a buffer shared by every user of the
// same tag (main thread). Many pooled objects that each collect a few items
// now and then would each grow a member buffer of their own, once per object
// and again at each new high; the shared one stays warm for all of them.
//
//   Engine::ScratchVector<GameObject*, BlockLine> found;
//   found->push_back(go);  for (GameObject* g : *found) ...
//
// A borrow made while another of the same tag is out (a handler that starts
// the same walk again) gets an empty vector of its own, so nothing is shared
// by two walks at once; the bigger buffer is the one kept afterwards.
#include <utility>
#include <vector>

namespace Engine {

template <class T, class Tag> class ScratchVector {
 public:
  ScratchVector() { _v.swap(Shared()); }
  ~ScratchVector() {
    _v.clear();
    if (_v.capacity() > Shared().capacity()) _v.swap(Shared());
  }
  ScratchVector(const ScratchVector&) = delete;
  ScratchVector& operator=(const ScratchVector&) = delete;

  std::vector<T>& operator*() { return _v; }
  std::vector<T>* operator->() { return &_v; }

 private:
  static std::vector<T>& Shared() {
    static std::vector<T> shared;
    return shared;
  }
  std::vector<T> _v;
};

}  // namespace Engine
