#pragma once
// Internals of loading designer data into reflected objects. Included by the
// loaders (templates, scenes, configuration assets) and by modules that add a
// custom field type; game code does not need it.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DataError.h"
#include "engine/Reflection.h"

namespace Engine {

class EventList;

struct PendingRef {
  void* field = nullptr;
  const TypeDesc* type = nullptr;
  std::string path;
  std::string objectPath;
  std::string fieldPath;
};

struct PendingCall {
  EventList* list;
  Json call;
  std::string objectPath;
  std::string fieldPath;
};

class LoadContext {
 public:
  std::string file;
  std::string objectPath;
  std::string fieldPath;
  bool allowObjectRefs = true;
  bool refMayBeEmpty = false;  // the field being loaded is marked kMayBeEmpty
  // The references met so far are the first `refCount` of `refs`; the
  // slots after them keep their strings' room for a context used again.
  std::vector<PendingRef> refs;
  size_t refCount = 0;
  std::vector<PendingCall> calls;

  PendingRef& AddRef() {
    if (refCount == refs.size()) refs.emplace_back();
    return refs[refCount++];
  }
  // As a new context, keeping the room of its lists and paths.
  void Reset() {
    file.clear();
    objectPath.clear();
    fieldPath.clear();
    allowObjectRefs = true;
    refMayBeEmpty = false;
    refCount = 0;
    calls.clear();
  }

  [[noreturn]] void Fail(const std::string& problem) const;
};

// Loads `value` into the object at `target`, of type `type`.
void LoadValue(const TypeDesc* type, const Json& value, void* target, LoadContext& ctx);
// Loads the members of a JSON object into the fields of `cls`; unknown
// members are errors, except those listed in `reserved`.
void LoadFields(const ClassInfo* cls, void* object, const Json& members, LoadContext& ctx,
                std::initializer_list<const char*> reserved = {});
// Writes the reflected fields of `object` (plain values only: numbers,
// strings, vectors, colours, enums, records and arrays of them).
Json SaveFields(const ClassInfo* cls, const void* object);
// Writes one value of `type` the same way.
Json SaveValue(const TypeDesc* type, const void* p);

std::string JsonTypeName(const Json& v);
// True with the value when `v` is a whole number (3 or 3.0) that fits an int;
// false for anything else, so that 4294967297 is never read as 1.
bool JsonToInt(const Json& v, int& out);

}  // namespace Engine
