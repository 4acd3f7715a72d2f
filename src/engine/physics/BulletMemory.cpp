#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>

namespace Engine::BulletMemory {

namespace {

// Every block starts with a 16-byte header, the size class or kDirect for
// a block that went straight to the system. Bullet asks for 16-byte
// alignment (its vector maths), which class blocks keep.
constexpr size_t kHeader = 16;
constexpr uint32_t kDirect = 0xFFFFFFFFu;
constexpr int kClasses = 24;
// Sizes grow by about a half per class: 16, 32, 48, 64, 96, 128, ... 64 KiB.
constexpr size_t kClassSize[kClasses] = {16,   32,   48,   64,   96,   128,  192,   256,   384,   512,   768,   1024,
                                         1536, 2048, 3072, 4096, 6144, 8192, 12288, 16384, 24576, 32768, 49152, 65536};

struct Header {
  uint32_t sizeClass;
  uint32_t pad[3];
};
static_assert(sizeof(Header) == kHeader);

struct FreeBlock {
  FreeBlock* next;
};

struct Heap {
  std::mutex lock;  // Bullet runs on the main thread; the lock only keeps a stray worker safe
  FreeBlock* free[kClasses] = {};
  Counters counters;
};

Heap& TheHeap() {
  static Heap* heap = new Heap();  // never destroyed: Bullet may free blocks during static teardown
  return *heap;
}

int ClassOf(size_t size) {
  for (int i = 0; i < kClasses; ++i)
    if (size <= kClassSize[i]) return i;
  return -1;
}

void* Allocate(size_t size, int alignment) {
  Heap& heap = TheHeap();
  const int cls = alignment <= 16 ? ClassOf(size) : -1;
  std::lock_guard<std::mutex> guard(heap.lock);
  ++heap.counters.requests;
  if (cls >= 0) {
    if (FreeBlock* b = heap.free[cls]) {
      heap.free[cls] = b->next;
      return b;
    }
    ++heap.counters.systemAllocations;
    heap.counters.bytesHeld += static_cast<int64_t>(kClassSize[cls]);
    auto* raw = static_cast<unsigned char*>(std::aligned_alloc(16, kHeader + kClassSize[cls]));
    if (!raw) throw std::bad_alloc();
    reinterpret_cast<Header*>(raw)->sizeClass = static_cast<uint32_t>(cls);
    return raw + kHeader;
  }
  // Big or over-aligned: its own block, the header just before the aligned
  // address and the system's pointer just before the header.
  ++heap.counters.systemAllocations;
  const size_t align = alignment > 16 ? static_cast<size_t>(alignment) : 16;
  auto* raw = static_cast<unsigned char*>(std::malloc(size + align + kHeader + sizeof(void*)));
  if (!raw) throw std::bad_alloc();
  auto start = reinterpret_cast<uintptr_t>(raw + kHeader + sizeof(void*));
  auto* user = reinterpret_cast<unsigned char*>((start + align - 1) & ~(static_cast<uintptr_t>(align) - 1));
  auto* header = reinterpret_cast<Header*>(user - kHeader);
  header->sizeClass = kDirect;
  reinterpret_cast<void**>(header)[-1] = raw;
  return user;
}

void Release(void* p) {
  if (!p) return;
  auto* user = static_cast<unsigned char*>(p);
  auto* header = reinterpret_cast<Header*>(user - kHeader);
  if (header->sizeClass == kDirect) {
    std::free(reinterpret_cast<void**>(header)[-1]);
    return;
  }
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  auto* b = reinterpret_cast<FreeBlock*>(p);
  b->next = heap.free[header->sizeClass];
  heap.free[header->sizeClass] = b;
}

// Before main, so no block Bullet frees was made by another allocator.
const bool g_installed = [] {
  btAlignedAllocSetCustomAligned(Allocate, Release);
  return true;
}();

}  // namespace

Counters Read() {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  (void)g_installed;
  return heap.counters;
}

}  // namespace Engine::BulletMemory
