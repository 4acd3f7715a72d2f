#pragma once
// Heap allocation counter: the engine replaces the global operator new and
// delete (every executable that links the engine gets them) so that a run
// can tell how many allocations each frame makes. Off by default: then each
// allocation pays one relaxed load and a branch. `--count-allocs` switches it
// on for a game run (the runtime then adds per-frame figures to `--stats`);
// benchmarks switch it on through bench/CountingAllocator.h.
//
// Allocations made by libraries through malloc directly (Bullet's own
// allocator, SDL, the GL driver) are not seen here.
//
// Finding what allocates: with CUBEDRIVE_ALLOC_TRACE=N (or N:COUNT) in the
// environment and --count-allocs, the runtime prints a backtrace to stderr
// for each allocation after frame N (the first 200, or COUNT); resolve the
// addresses with addr2line -e build/cubedrive -f -C (scripts/alloc-sites.py
// groups them by call site). After frame N each frame that allocated also
// writes "frame F: K allocations" after its backtraces (with COUNT 0: only
// those lines, to see which frames allocate).
#include <atomic>
#include <cstdint>

namespace Engine::AllocCounter {

// Counted so far (all threads) while counting was on.
int64_t Count();
void SetEnabled(bool on);
bool Enabled();
// The live counter, for benchmarks that add allocations made elsewhere
// (Bullet's allocator hook) or read it around a measured step.
std::atomic<long>& Counter();
// Print a backtrace for each of the next `limit` allocations (0 stops).
void SetTrace(int limit);

}  // namespace Engine::AllocCounter
