#pragma once
// Replaces the global operator new/delete so that a benchmark can report how
// many heap allocations its steady state makes (the goal is none). Include it
// in exactly one file of a benchmark program; read g_allocations before and
// after the work being measured. Bullet's memory bypasses operator new: the
// engine's Bullet heap counts it (engine/physics/BulletMemory.h).
#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> g_allocations{0};

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Out of line, so the compiler does not pair the free with a new it inlined.
[[gnu::noinline]] inline void CountingAllocatorRelease(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { CountingAllocatorRelease(p); }
void operator delete(void* p, std::size_t) noexcept { CountingAllocatorRelease(p); }
