#include "engine/AllocCounter.h"

#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#include <execinfo.h>
#include <unistd.h>
#endif

namespace Engine::AllocCounter {

namespace {
// Plain globals, constant-initialised: operator new runs before any dynamic
// initialiser, so nothing here may need construction.
std::atomic<bool> g_enabled{false};
std::atomic<long> g_count{0};
std::atomic<int> g_trace{0};
#if defined(__GLIBC__)
thread_local bool t_inTrace = false;
#endif

void Trace() {
#if defined(__GLIBC__)
  if (t_inTrace || g_trace.load(std::memory_order_relaxed) <= 0) return;
  if (g_trace.fetch_sub(1, std::memory_order_relaxed) <= 0) return;
  // backtrace() may allocate the first time (it loads the unwinder): the
  // flag keeps that allocation from tracing itself.
  t_inTrace = true;
  void* frames[24];
  int n = backtrace(frames, 24);
  static const char kHead[] = "allocation:\n";
  ssize_t ignored = write(2, kHead, sizeof kHead - 1);
  (void)ignored;
  backtrace_symbols_fd(frames, n, 2);
  t_inTrace = false;
#endif
}
}  // namespace

int64_t Count() { return g_count.load(std::memory_order_relaxed); }
void SetEnabled(bool on) { g_enabled.store(on, std::memory_order_relaxed); }
bool Enabled() { return g_enabled.load(std::memory_order_relaxed); }
std::atomic<long>& Counter() { return g_count; }

void SetTrace(int limit) {
#if defined(__GLIBC__)
  if (limit > 0) {
    // Load the unwinder now, outside any traced allocation.
    void* warm[2];
    t_inTrace = true;
    backtrace(warm, 2);
    t_inTrace = false;
  }
#endif
  g_trace.store(limit, std::memory_order_relaxed);
}

namespace {
inline void Note() {
  if (g_enabled.load(std::memory_order_relaxed)) {
    g_count.fetch_add(1, std::memory_order_relaxed);
    if (g_trace.load(std::memory_order_relaxed) > 0) Trace();
  }
}
}  // namespace

}  // namespace Engine::AllocCounter

// The replaced global allocation functions: every plain, array and nothrow
// form, so that each pair of new and delete is ours (a sanitizer's runtime
// would otherwise supply the forms left out, and pair them with our delete).
// The aligned forms stay the library's, new and delete alike.
namespace {
void* Allocate(std::size_t n) {
  Engine::AllocCounter::Note();
  return std::malloc(n ? n : 1);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
