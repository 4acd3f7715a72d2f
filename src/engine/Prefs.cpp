/*
 * Keeps integer and string preferences in one in-memory store, filled from a JSON file at first
 * use and written back only by Save. Changes mark the store dirty, and so does a getter that meets
 * a value of the wrong kind, because it drops the key. When the file on disk cannot be read or
 * kept aside, a flag makes Save leave it alone.
 */
#include "engine/Prefs.h"

#include <map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DataLoader.h"
#include "engine/FileSystem.h"
#include "engine/JsonParse.h"
#include "engine/Log.h"

namespace Engine {

namespace {
using Value = std::variant<int, std::string>;
struct Store {
  std::map<std::string, Value> values;
  bool loaded = false;
  bool dirty = false;
  // The file on disk is damaged and could not be kept aside: the store runs
  // in memory only, so the player's bytes are not written over.
  bool keepFile = false;
};
// A function-local static is built at first use, so static initialisers elsewhere can reach the
// store too.
Store& S() {
  static Store s;
  return s;
}
// Load sets `loaded` before it looks at the disk, so an absent or damaged file is not tried again
// at each access.
void Ensure() {
  if (!S().loaded) Prefs::Load();
}

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

// A value of the wrong kind (read as an integer but holding a string, an
// integer beyond 32 bits): a copy of the file keeps the original, the key is
// dropped and the caller gets its default.
void DropDamaged(const std::vector<std::string>& keys, const std::string& problem) {
  Store& s = S();
  std::string names;
  for (const std::string& k : keys) {
    s.values.erase(k);
    names += (names.empty() ? "" : ", ") + Quoted(k);
  }
  const std::string path = Prefs::FilePath();
  std::string kept, error;
  // With no file there is nothing to copy, so the warning names only the keys.
  if (!FileSystem::FileExists(path)) {
    Log::Warning("Preference " + names + " " + problem + "; using the default");
  } else if (FileSystem::KeepCopy(path, &error, &kept)) {
    Log::Warning("Preference " + names + " in " + path + " " + problem + "; the file is kept as " + kept +
                 ", using the default");
  } else {
    s.keepFile = true;
    Log::Warning("Preference " + names + " in " + path + " " + problem + " and " + error +
                 "; using the default, and preferences are not saved over the file");
  }
  // Makes the next Save write the store without these keys or, with keepFile set, report that the
  // file stays as it is.
  s.dirty = true;
}
}  // namespace

// Returns true only when a copy was made. The store itself is not touched, so this can be called
// before changing values.
bool Prefs::KeepCopy(const std::string& reason) {
  const std::string path = FilePath();
  if (!FileSystem::FileExists(path)) return false;
  std::string kept, error;
  if (!FileSystem::KeepCopy(path, &error, &kept)) {
    Log::Warning("Preferences file " + path + " " + reason + ", and no copy could be kept (" + error + ")");
    return false;
  }
  Log::Warning("Preferences file " + path + " " + reason + "; the file as it was is kept as " + kept);
  return true;
}

std::string Prefs::FilePath() { return FileSystem::PersistentDataPath() + "/prefs.json"; }

// Replaces whatever is in memory, unsaved changes included. The flags are reset first because the
// steps below may set them again.
void Prefs::Load() {
  Store& s = S();
  s.values.clear();
  s.loaded = true;
  s.dirty = false;
  s.keepFile = false;
  std::string path = FilePath();
  if (!FileSystem::FileExists(path)) return;
  std::string text, error, problem;
  std::vector<std::string> tooLarge;
  uint64_t size = 0;
  // An oversized file is never read: `problem` is set, so parsing is skipped and the file is
  // handled as damaged. A file of exactly the limit still loads. If the size cannot be found,
  // ReadText gets its turn and reports its own error.
  if (FileSystem::FileSize(path, size) && size > kMaxPlayerFileBytes) {
    problem = "larger than " + std::to_string(kMaxPlayerFileBytes) + " bytes";
  } else if (!FileSystem::ReadText(path, text, &error)) {
    Log::Warning("Preferences could not be read (" + error + "); starting with an empty store");
    // Not damage: leave the file, and do not replace it with the empty store.
    s.keepFile = true;
    return;
  }
  if (problem.empty()) {
    try {
      nlohmann::json j = ParseJson(text);
      if (!j.is_object()) {
        problem = "not a JSON object";
      } else {
        // The first value of another kind ends the loop and costs the whole store: {"a": 1, "b":
        // true} loses "a" as well. An integer that does not fit, such as 3000000000, costs only
        // its own key.
        for (auto it = j.begin(); it != j.end() && problem.empty(); ++it) {
          int n = 0;
          if (it.value().is_number_integer()) {
            if (JsonToInt(it.value(), n)) s.values[it.key()] = n;
            else tooLarge.push_back(it.key());
          } else if (it.value().is_string()) {
            s.values[it.key()] = it.value().get<std::string>();
          } else {
            problem = "key \"" + it.key() + "\" holds neither an integer nor a string";
          }
        }
      }
    } catch (const JsonParseError& e) {
      problem = e.what();
    }
  }
  if (problem.empty()) {
    // Called once after the loop, so a single copy and a single warning cover all these keys. It
    // must also follow the reset of `dirty` above, which would otherwise undo its mark.
    if (!tooLarge.empty()) DropDamaged(tooLarge, "holds an integer beyond 32 bits");
    return;
  }
  // Drops the keys read before the problem turned up. The store stays clear of the dirty mark, so
  // nothing is written until a value changes.
  s.values.clear();
  std::string aside, kept;
  if (FileSystem::KeepAside(path, &aside, &kept)) {
    Log::Warning("Preferences file " + path + " is damaged (" + problem + "); kept as " + kept +
                 ", starting with an empty store");
  } else {
    s.keepFile = true;
    Log::Warning("Preferences file " + path + " is damaged (" + problem + ") and " + aside +
                 "; starting with an empty store that is not saved over the file");
  }
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
  Ensure();
  auto it = S().values.find(key);
  if (it == S().values.end()) return defaultValue;
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  // The key is erased here, so a second read finds nothing and returns its default without another
  // warning.
  DropDamaged({key}, "holds a string where an integer belongs");
  return defaultValue;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
  Ensure();
  auto it = S().values.find(key);
  if (it == S().values.end()) return defaultValue;
  if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  DropDamaged({key}, "holds an integer where a string belongs");
  return defaultValue;
}

bool Prefs::HasKey(const std::string& key) {
  Ensure();
  return S().values.count(key) > 0;
}

void Prefs::SetInt(const std::string& key, int value) {
  Ensure();
  auto it = S().values.find(key);
  // Setting the same value again does not dirty the store, so repeated calls cause no writes. The
  // kind is tested first because std::get throws when the variant holds the other one.
  if (it != S().values.end() && std::holds_alternative<int>(it->second) && std::get<int>(it->second) == value) return;
  S().values[key] = value;
  S().dirty = true;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  Ensure();
  auto it = S().values.find(key);
  if (it != S().values.end() && std::holds_alternative<std::string>(it->second) &&
      std::get<std::string>(it->second) == value)
    return;
  S().values[key] = value;
  S().dirty = true;
}

void Prefs::DeleteKey(const std::string& key) {
  Ensure();
  // Deleting an absent key leaves the store as it was and needs no save.
  if (S().values.erase(key) > 0) S().dirty = true;
}

void Prefs::DeleteAll() {
  // Loading first matters even though everything is cleared: a later first access would otherwise
  // load the old values back and reset `dirty`.
  Ensure();
  S().values.clear();
  S().dirty = true;
}

// Does not load: before the first access it is false without touching the disk.
bool Prefs::IsDirty() { return S().dirty; }

bool Prefs::Save() {
  Ensure();
  Store& s = S();
  if (!s.dirty) return true;
  // If the file has gone since it was found, there is nothing left to protect and saving resumes.
  if (s.keepFile && FileSystem::FileExists(FilePath())) {
    s.dirty = false;  // one warning, not one a frame
    Log::Warning("Preferences not saved: " + FilePath() + " is kept as it was found");
    return false;
  }
  s.keepFile = false;
  // Starts as an object because a default json value is null: an empty store would be written as
  // "null", which Load rejects.
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [k, v] : s.values) {
    if (const int* i = std::get_if<int>(&v)) j[k] = *i;
    else j[k] = std::get<std::string>(v);
  }
  std::string error;
  // A failed write leaves `dirty` set, so the next Save tries again.
  if (!FileSystem::WriteTextAtomic(FilePath(), j.dump(2) + "\n", &error)) {
    Log::Warning("Preferences not saved: " + error);
    return false;
  }
  s.dirty = false;
  return true;
}

}  // namespace Engine
