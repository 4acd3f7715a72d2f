#pragma once
// Base of everything with an identity: scene objects, components, templates
// and loaded assets. Each gets an integer instance id unique for the process
// and a slot in the handle table, so that Ref<T> can tell when it is gone.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

class Object;

// Slot table behind Ref<T>. A slot's generation changes when its object dies,
// so stale handles read as null. Slot 0 is never used.
struct HandleSlot {
  Object* object;
  uint32_t generation;
};

class HandleTable {
 public:
  using Slot = HandleSlot;
  static uint32_t Allocate(Object* object, uint32_t& generationOut);
  static void Release(uint32_t slot);
  static Object* Resolve(uint32_t slot, uint32_t generation) {
    if (slot == 0 || slot >= s_slots.size()) return nullptr;
    const Slot& s = s_slots[slot];
    return s.generation == generation ? s.object : nullptr;
  }
  static size_t LiveCount();

 private:
  static inline std::vector<Slot> s_slots{Slot{nullptr, 1}};
  static inline std::vector<uint32_t> s_free;
  static inline size_t s_live = 0;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Objects (scene objects, components, templates) come from free lists
  // kept per size: the memory of a destroyed object is parked and the next
  // object of that size takes it, so that rebuilding a level or bringing
  // out an effect reuses the memory of those that went. A list that is
  // empty takes a block from the global operator new (so a count of heap
  // allocations still sees every block the lists ever grow by). Objects
  // are made and destroyed on the main thread only. Sanitizer builds keep
  // the lists and poison parked blocks, so that a use after free is caught.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
    ::operator delete(p, size, align);
  }
  // Blocks parked in the free lists now (tests and statistics).
  static size_t ParkedBlocks();
  // A block of the same free lists, for the containers objects own (see
  // BlockAllocator below).
  static void* AllocateBlock(std::size_t size);
  static void FreeBlock(void* p, std::size_t size) noexcept;

  int GetInstanceID() const { return _instanceId; }
  uint32_t HandleSlot() const { return _slot; }
  uint32_t HandleGeneration() const { return _generation; }

 private:
  int _instanceId;
  uint32_t _slot;
  uint32_t _generation;
};

// An allocator over the objects' free lists, for the lists objects own (a
// scene object's components, a transform's children): a level rebuilt or an
// effect brought out again reuses the list storage of those destroyed
// before. Main thread only, as objects are.
template <class T> struct BlockAllocator {
  using value_type = T;
  BlockAllocator() noexcept = default;
  template <class U> BlockAllocator(const BlockAllocator<U>&) noexcept {}
  // T is often a pointer (a list of components): the block holds n of them.
  T* allocate(std::size_t n) {
    return static_cast<T*>(Object::AllocateBlock(n * sizeof(T)));  // NOLINT(bugprone-sizeof-expression): see above
  }
  void deallocate(T* p, std::size_t n) noexcept {
    Object::FreeBlock(p, n * sizeof(T));  // NOLINT(bugprone-sizeof-expression): see above
  }
  template <class U> bool operator==(const BlockAllocator<U>&) const noexcept { return true; }
};

// Weak, generation-checked handle. Reads as null once the object has been
// destroyed; never keeps anything alive. Copyable and trivially cheap.
//
// T may also be an interface (a polymorphic class that is no Object): the
// handle then refers to the component that implements it, found and read
// back through a dynamic_cast. A lower layer keeps a component of an upper
// one that way, knowing only the interface it asks for.
template <class T> class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT(google-explicit-constructor): handles are made from pointers everywhere
    if (const Object* o = ToObject(object)) {
      _slot = o->HandleSlot();
      _generation = o->HandleGeneration();
    }
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const { return FromObject(HandleTable::Resolve(_slot, _generation)); }
  // The object referred to, of whatever type, or null: for code that sees T
  // only as a forward declaration (the registry's view through interfaces).
  Object* GetObject() const { return HandleTable::Resolve(_slot, _generation); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  // A handle from an object known (by the caller) to be a T, for code that
  // sees T only as a forward declaration (registry slots filled by class name).
  static Ref FromObjectUnchecked(const Object* object) {
    Ref r;
    if (object) r._slot = object->HandleSlot(), r._generation = object->HandleGeneration();
    return r;
  }
  // True when the handle was set to an object, alive or not.
  bool IsAssigned() const { return _slot != 0; }
  void Reset() { _slot = 0, _generation = 0; }

  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  static const Object* ToObject(const T* p) {
    if constexpr (std::is_base_of_v<Object, T>) return p;
    else return dynamic_cast<const Object*>(p);
  }
  static T* FromObject(Object* o) {
    if constexpr (std::is_base_of_v<Object, T>) return static_cast<T*>(o);
    else return dynamic_cast<T*>(o);
  }

  uint32_t _slot = 0;
  uint32_t _generation = 0;
};

}  // namespace Engine
