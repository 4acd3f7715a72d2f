#include "engine/Prefs.h"

#include <map>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/FileSystem.h"
#include "engine/Log.h"

namespace Engine {

namespace {
using Value = std::variant<int, std::string>;
struct Store {
  std::map<std::string, Value> values;
  bool loaded = false;
  bool dirty = false;
};
Store& S() {
  static Store s;
  return s;
}
void Ensure() {
  if (!S().loaded) Prefs::Load();
}
}  // namespace

std::string Prefs::FilePath() { return FileSystem::PersistentDataPath() + "/prefs.json"; }

void Prefs::Load() {
  Store& s = S();
  s.values.clear();
  s.loaded = true;
  s.dirty = false;
  std::string path = FilePath();
  if (!FileSystem::FileExists(path)) return;
  std::string text, error;
  if (!FileSystem::ReadText(path, text, &error)) {
    Log::Warning("Preferences could not be read (" + error + "); starting with an empty store");
    return;
  }
  std::string problem;
  try {
    nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) {
      problem = "not a JSON object";
    } else {
      for (auto it = j.begin(); it != j.end() && problem.empty(); ++it) {
        if (it.value().is_number_integer()) s.values[it.key()] = it.value().get<int>();
        else if (it.value().is_string()) s.values[it.key()] = it.value().get<std::string>();
        else problem = "key \"" + it.key() + "\" holds neither an integer nor a string";
      }
    }
  } catch (const nlohmann::json::exception& e) {
    problem = e.what();
  }
  if (problem.empty()) return;
  s.values.clear();
  std::string aside;
  if (FileSystem::KeepAside(path, ".bad", &aside))
    Log::Warning("Preferences file " + path + " is damaged (" + problem + "); kept as prefs.json.bad, starting with an empty store");
  else
    Log::Warning("Preferences file " + path + " is damaged (" + problem + ") and " + aside + "; starting with an empty store");
}

int Prefs::GetInt(const std::string& key, int defaultValue) {
  Ensure();
  auto it = S().values.find(key);
  if (it == S().values.end()) return defaultValue;
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  return defaultValue;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
  Ensure();
  auto it = S().values.find(key);
  if (it == S().values.end()) return defaultValue;
  if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return defaultValue;
}

bool Prefs::HasKey(const std::string& key) {
  Ensure();
  return S().values.count(key) > 0;
}

void Prefs::SetInt(const std::string& key, int value) {
  Ensure();
  auto it = S().values.find(key);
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
  if (S().values.erase(key) > 0) S().dirty = true;
}

void Prefs::DeleteAll() {
  Ensure();
  S().values.clear();
  S().dirty = true;
}

bool Prefs::IsDirty() { return S().dirty; }

bool Prefs::Save() {
  Ensure();
  Store& s = S();
  if (!s.dirty) return true;
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [k, v] : s.values) {
    if (const int* i = std::get_if<int>(&v)) j[k] = *i;
    else j[k] = std::get<std::string>(v);
  }
  std::string error;
  if (!FileSystem::WriteTextAtomic(FilePath(), j.dump(2) + "\n", &error)) {
    Log::Warning("Preferences not saved: " + error);
    return false;
  }
  s.dirty = false;
  return true;
}

}  // namespace Engine
