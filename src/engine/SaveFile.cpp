#include "engine/SaveFile.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/DataLoader.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"

namespace Engine {

namespace {
using Ordered = nlohmann::ordered_json;

// The saved form with records' members in declaration order (the reflected
// writer produces sorted objects).
Ordered InOrder(const TypeDesc* type, const Json& j) {
  if (type->kind == TypeKind::Struct && j.is_object()) {
    Ordered out = Ordered::object();
    for (const FieldInfo& f : type->structInfo->fields) {
      auto it = j.find(f.name);
      if (it != j.end()) out[f.name] = InOrder(f.type, *it);
    }
    return out;
  }
  if (type->kind == TypeKind::Array && j.is_array()) {
    Ordered out = Ordered::array();
    for (const Json& e : j) out.push_back(InOrder(type->element, e));
    return out;
  }
  return Ordered(j);
}

// Drops members a record does not have, so that a file written by a newer
// build still loads what this build knows.
Json KnownMembers(const TypeDesc* type, const Json& j) {
  if (type->kind == TypeKind::Struct && j.is_object()) {
    Json out = Json::object();
    for (const FieldInfo& f : type->structInfo->fields) {
      auto it = j.find(f.name);
      if (it != j.end()) out[f.name] = KnownMembers(f.type, *it);
    }
    return out;
  }
  if (type->kind == TypeKind::Array && j.is_array()) {
    Json out = Json::array();
    for (const Json& e : j) out.push_back(KnownMembers(type->element, e));
    return out;
  }
  return j;
}

void ReadValue(const TypeDesc* type, const Json& j, void* value, const std::string& source,
               const std::string& field) {
  LoadContext ctx;
  ctx.file = source;
  ctx.fieldPath = field;
  ctx.allowObjectRefs = false;
  LoadValue(type, KnownMembers(type, j), value, ctx);
}

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Parses a save document; "" on success, else the reason it is damaged.
template <class J>
std::string ParseDocument(const std::string& text, J& doc) {
  try {
    doc = J::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return e.what();
  }
  if (!doc.is_object()) return "not a JSON object";
  return "";
}

void KeepDamaged(const std::string& path, const std::string& problem, const char* consequence) {
  std::string error;
  if (FileSystem::KeepAside(path, ".bad", &error))
    Log::Warning("Save file " + path + " is damaged (" + problem + "); kept as " + FileName(path) + ".bad, " +
                 consequence);
  else
    Log::Warning("Save file " + path + " is damaged (" + problem + ") and " + error + "; " + consequence);
}
}  // namespace

std::string JsonText::Write(const TypeDesc* type, const void* value) {
  return InOrder(type, SaveValue(type, value)).dump();
}

void JsonText::Read(const TypeDesc* type, const std::string& text, void* value, const std::string& source) {
  Json j;
  try {
    j = Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error((source.empty() ? "" : source + ": ") + e.what());
  }
  ReadValue(type, j, value, source, "");
}

bool SaveFile::HasKey(const std::string& key, const std::string& path) {
  std::string text;
  if (!FileSystem::FileExists(path) || !FileSystem::ReadText(path, text)) return false;
  Json doc;
  return ParseDocument(text, doc).empty() && doc.contains(key);
}

bool SaveFile::LoadInto(const TypeDesc* type, const std::string& key, const std::string& path, void* value,
                        Validator validate) {
  if (!FileSystem::FileExists(path)) return false;
  std::string text, error;
  if (!FileSystem::ReadText(path, text, &error)) {
    // Unreadable is not damaged: leave the file where it is for a later try.
    Log::Warning("Save file " + path + " could not be read (" + error + "); using the default for " + key);
    return false;
  }
  Json doc;
  std::string problem = ParseDocument(text, doc);
  if (problem.empty()) {
    auto it = doc.find(key);
    if (it == doc.end()) return false;
    try {
      ReadValue(type, *it, value, path, key);
    } catch (const DataError& e) {
      problem = "field '" + e.field() + "': " + e.problem();  // the path is in the warning already
    } catch (const std::exception& e) {
      problem = e.what();
    }
    if (problem.empty() && validate && !validate(value, problem)) problem = key + ": " + problem;
  }
  if (problem.empty()) return true;
  KeepDamaged(path, problem, ("using the default for " + key).c_str());
  return false;
}

bool SaveFile::SaveFrom(const TypeDesc* type, const std::string& key, const std::string& path, const void* value) {
  Ordered doc = Ordered::object();
  if (FileSystem::FileExists(path)) {
    std::string text, error;
    if (!FileSystem::ReadText(path, text, &error)) {
      // Writing now would drop the file's other keys.
      Log::Warning("Save file " + path + " could not be read (" + error + "); " + key + " not saved");
      return false;
    }
    std::string problem = ParseDocument(text, doc);
    if (!problem.empty()) {
      KeepDamaged(path, problem, "writing a new file");
      doc = Ordered::object();
    }
  }
  doc[key] = InOrder(type, SaveValue(type, value));
  std::string error;
  if (!FileSystem::WriteTextAtomic(path, doc.dump(2) + "\n", &error)) {
    Log::Warning("Save file " + path + " not written (" + error + "); " + key + " not saved");
    return false;
  }
  return true;
}

}  // namespace Engine
