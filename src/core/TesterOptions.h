#pragma once
// The testers' option sets of the layers above core (the debug options of
// the interface, the weapon testers of play), which start-up hands to the
// debug options panel (Initializing, after the settings are loaded). Each
// set adds itself with a static registrar and a key; start-up registers the
// sets in the order of their keys, so the panel lists them the same way
// whatever order the program's files were initialised in:
//
//   BaseCore::TesterOptions s_options(10, [] { DebugOptions::Current().Register(); });
#include <functional>
#include <map>

namespace BaseCore {

class TesterOptions {
 public:
  TesterOptions(int key, std::function<void()> registerSet) { Sets()[key] = std::move(registerSet); }

  // Every set, in the order of the keys (start-up).
  static void RegisterAll() {
    for (const auto& [key, registerSet] : Sets()) registerSet();
  }

 private:
  static std::map<int, std::function<void()>>& Sets() {
    static std::map<int, std::function<void()>> sets;
    return sets;
  }
};

}  // namespace BaseCore
