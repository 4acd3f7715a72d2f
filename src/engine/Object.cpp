#include "engine/Object.h"

#if defined(__SANITIZE_ADDRESS__)
#define CD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CD_ASAN 1
#endif
#endif
#ifdef CD_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace Engine {

namespace {
int g_nextInstanceId = 1;

// Free lists by size in steps of 16 bytes up to kLargest; larger objects
// (rare) go straight to the global heap.
constexpr std::size_t kStep = 16;
constexpr std::size_t kLargest = 4096;
struct ParkedBlock {
  ParkedBlock* next;
};
ParkedBlock* g_free[kLargest / kStep + 1] = {};
std::size_t g_parked = 0;

// Sanitizer builds keep the lists, so that tests run the allocation path
// Release runs, and poison a parked block: a use of an object after it was
// destroyed, through a pointer kept past its life, is then reported where
// it happens instead of reading whatever object takes the block next.
#ifdef CD_ASAN
bool g_exiting = false;
void Park(void* p, std::size_t bytes) {
  if (!g_exiting) ASAN_POISON_MEMORY_REGION(p, bytes);
}
void Unpark(void* p, std::size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(p, bytes); }
// The leak check at exit does not read poisoned memory, so it would not
// follow a list past its first block and would report the rest as leaked:
// the lists are unpoisoned at exit, before it runs (it was registered first,
// so it runs last).
struct UnparkAtExit {
  ~UnparkAtExit() {
    g_exiting = true;
    for (std::size_t c = 0; c <= kLargest / kStep; ++c)
      for (ParkedBlock* b = g_free[c]; b; b = b->next) Unpark(b, c * kStep);
  }
} g_unparkAtExit;
#else
void Park(void*, std::size_t) {}
void Unpark(void*, std::size_t) {}
#endif
}  // namespace

void* Object::operator new(std::size_t size) { return AllocateBlock(size); }

void Object::operator delete(void* p, std::size_t size) noexcept { FreeBlock(p, size); }

void* Object::AllocateBlock(std::size_t size) {
  const std::size_t c = (size + kStep - 1) / kStep;
  if (c > kLargest / kStep) return ::operator new(size);
  if (ParkedBlock* b = g_free[c]) {
    Unpark(b, c * kStep);
    g_free[c] = b->next;
    --g_parked;
    return b;
  }
  return ::operator new(c* kStep);  // aligned as the global heap aligns (16)
}

void Object::FreeBlock(void* p, std::size_t size) noexcept {
  if (!p) return;
  const std::size_t c = (size + kStep - 1) / kStep;
  if (c > kLargest / kStep) {
    ::operator delete(p);
    return;
  }
  auto* b = static_cast<ParkedBlock*>(p);
  b->next = g_free[c];
  Park(b, c * kStep);
  g_free[c] = b;
  ++g_parked;
}

size_t Object::ParkedBlocks() { return g_parked; }

uint32_t HandleTable::Allocate(Object* object, uint32_t& generationOut) {
  uint32_t slot;
  if (!s_free.empty()) {
    slot = s_free.back();
    s_free.pop_back();
  } else {
    slot = static_cast<uint32_t>(s_slots.size());
    s_slots.push_back(Slot{nullptr, 1});
  }
  s_slots[slot].object = object;
  generationOut = s_slots[slot].generation;
  ++s_live;
  return slot;
}

void HandleTable::Release(uint32_t slot) {
  Slot& s = s_slots[slot];
  s.object = nullptr;
  // A handle taken at generation 1 stops matching once this makes it 2.
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // 0 is what a default handle holds
  s_free.push_back(slot);
  --s_live;
}

size_t HandleTable::LiveCount() { return s_live; }

Object::Object() : _instanceId(g_nextInstanceId++) { _slot = HandleTable::Allocate(this, _generation); }

Object::~Object() { HandleTable::Release(_slot); }

}  // namespace Engine
