#pragma once
// Bullet's heap, owned by the physics module and installed before main (so
// every block Bullet ever frees came from it). Small blocks are recycled
// through free lists by size class and never go back to the system, so once
// a scene has reached its working size (the biggest burst, the most
// contacts) Bullet's growing and shrinking of proxies, tree nodes and arrays
// costs no heap allocation. Blocks above 64 KiB (the contact pools made at
// start, a world's big arrays) go straight to the system.
//
// Counters are for benchmarks and --stats; they are process-wide (every
// runtime's world shares the heap).
#include <cstdint>

namespace Engine::BulletMemory {

struct Counters {
  int64_t requests = 0;           // blocks Bullet asked for
  int64_t systemAllocations = 0;  // of those, how many needed a new block from the system
  int64_t bytesHeld = 0;          // bytes in small blocks, in use or kept for reuse
};

Counters Read();

}  // namespace Engine::BulletMemory
