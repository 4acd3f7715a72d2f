#pragma once
#include <string>

#include "engine/Prefs.h"

namespace BaseCore {

// Booleans in the preferences store: 1 for true, 0 for false; a stored value
// reads as true only when it is exactly 1.
struct PrefsBool {
  static bool Get(const std::string& key, bool defaultValue) {
    return Engine::Prefs::GetInt(key, defaultValue ? 1 : 0) == 1;
  }
  static void Set(const std::string& key, bool value) { Engine::Prefs::SetInt(key, value ? 1 : 0); }
};

}  // namespace BaseCore
