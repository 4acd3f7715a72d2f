#pragma once
// Counts heap allocations for a benchmark: the engine's allocation counter
// (engine/AllocCounter.h, which replaces operator new for every program that
// links the engine), switched on when the program starts. Read
// g_allocations before and after the work being measured. Bullet's memory
// bypasses operator new: the engine's Bullet heap counts it
// (engine/physics/BulletMemory.h).
#include <atomic>

#include "engine/AllocCounter.h"

inline std::atomic<long>& g_allocations = Engine::AllocCounter::Counter();
inline const bool g_allocationsCounted = (Engine::AllocCounter::SetEnabled(true), true);
