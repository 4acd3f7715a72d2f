#pragma once
// Options of the game's own, which the engine only carries: the game's
// command line sets them (RuntimeOptions::game), a recording keeps them in
// its header beside the engine's own and a replay gives them back, and game
// code reads them by name. Switches and numbers; a number is kept as its
// float, and recorded by its bits ("<name>Bits"), so a replay reads exactly
// the value that was played.
#include <string>
#include <vector>

namespace Engine {

class GameOptions {
 public:
  struct Entry {
    std::string name;
    bool isNumber = false;
    bool flag = false;
    float number = 0;
  };

  void SetFlag(const std::string& name, bool value) { Put(name, false).flag = value; }
  void SetNumber(const std::string& name, float value) { Put(name, true).number = value; }
  bool Flag(const std::string& name, bool fallback = false) const {
    const Entry* e = Find(name);
    return e && !e->isNumber ? e->flag : fallback;
  }
  float Number(const std::string& name, float fallback) const {
    const Entry* e = Find(name);
    return e && e->isNumber ? e->number : fallback;
  }
  // In the order they were first set.
  const std::vector<Entry>& Entries() const { return _entries; }

 private:
  const Entry* Find(const std::string& name) const {
    for (const Entry& e : _entries)
      if (e.name == name) return &e;
    return nullptr;
  }
  Entry& Put(const std::string& name, bool isNumber) {
    for (Entry& e : _entries)
      if (e.name == name) {
        e.isNumber = isNumber;
        return e;
      }
    Entry& e = _entries.emplace_back();
    e.name = name;
    e.isNumber = isNumber;
    return e;
  }

  std::vector<Entry> _entries;
};

}  // namespace Engine
