/*
 * Gives each Object an instance id and a handle slot in its constructor and retires the slot in
 * its destructor, so that a Ref carrying the old generation reads as null even when the slot
 * serves a new object.
 */
#include "engine/Object.h"

namespace Engine {

namespace {
int g_nextInstanceId = 1;
}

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
