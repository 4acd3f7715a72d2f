#include "engine/SaveFile.h"

#include <unistd.h>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/DataLoader.h"
#include "engine/FileSystem.h"
#include "engine/JsonParse.h"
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

void ReadValue(const TypeDesc* type, const Json& j, void* value, const std::string& source, const std::string& field) {
  LoadContext ctx;
  ctx.file = source;
  ctx.fieldPath = field;
  ctx.allowObjectRefs = false;
  LoadValue(type, KnownMembers(type, j), value, ctx);
}

// Files whose damage could not be kept aside in this process: they are not
// written over, so the player's bytes survive until someone can look.
std::set<std::string>& Unsafe() {
  static std::set<std::string> s;
  return s;
}

// Reads a save file; "" on success, else the reason it is damaged. `unreadable`
// is set instead when the file could not be read at all (not damage).
std::string ReadDocument(const std::string& path, std::string& text, std::string& unreadable) {
  uint64_t size = 0;
  if (FileSystem::FileSize(path, size) && size > kMaxPlayerFileBytes)
    return "larger than " + std::to_string(kMaxPlayerFileBytes) + " bytes";
  if (!FileSystem::ReadText(path, text, &unreadable)) return "";
  unreadable.clear();
  return "";
}

// Parses a save document; "" on success, else the reason it is damaged.
template <class J> std::string ParseDocument(const std::string& text, J& doc) {
  try {
    if constexpr (std::is_same_v<J, Ordered>) doc = ParseOrderedJson(text);
    else doc = ParseJson(text);
  } catch (const JsonParseError& e) {
    return e.what();
  }
  if (!doc.is_object()) return "not a JSON object";
  return "";
}

// False when the damaged file could not be moved aside (then it must not be
// written over).
bool KeepDamaged(const std::string& path, const std::string& problem, const std::string& ifKept,
                 const std::string& ifNot) {
  std::string error, kept;
  if (FileSystem::KeepAside(path, &error, &kept)) {
    Unsafe().erase(path);
    Log::Warning("Save file " + path + " is damaged (" + problem + "); kept as " + kept + ", " + ifKept);
    return true;
  }
  Unsafe().insert(path);
  Log::Warning("Save file " + path + " is damaged (" + problem + ") and " + error + "; " + ifNot +
               ", and the file is left as it is, not saved over");
  return false;
}
}  // namespace

std::string JsonText::Write(const TypeDesc* type, const void* value) {
  return InOrder(type, SaveValue(type, value)).dump();
}

void JsonText::Read(const TypeDesc* type, const std::string& text, void* value, const std::string& source) {
  Json j;
  try {
    j = ParseJson(text);
  } catch (const JsonParseError& e) {
    throw std::runtime_error((source.empty() ? "" : source + ": ") + e.what());
  }
  ReadValue(type, j, value, source, "");
}

bool SaveFile::HasKey(const std::string& key, const std::string& path) {
  if (!FileSystem::FileExists(path)) return false;
  std::string text, unreadable;
  if (!ReadDocument(path, text, unreadable).empty() || !unreadable.empty()) return false;
  Json doc;
  return ParseDocument(text, doc).empty() && doc.contains(key);
}

bool SaveFile::LoadInto(const TypeDesc* type, const std::string& key, const std::string& path, void* value,
                        Validator validate) {
  if (!FileSystem::FileExists(path)) return false;
  std::string text, unreadable;
  std::string problem = ReadDocument(path, text, unreadable);
  if (!unreadable.empty()) {
    // Unreadable is not damaged: leave the file where it is for a later try.
    Log::Warning("Save file " + path + " could not be read (" + unreadable + "); using the default for " + key);
    return false;
  }
  Json doc;
  if (problem.empty()) problem = ParseDocument(text, doc);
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
  KeepDamaged(path, problem, "using the default for " + key, "using the default for " + key);
  return false;
}

bool SaveFile::SaveFrom(const TypeDesc* type, const std::string& key, const std::string& path, const void* value,
                        bool flush) {
  const Entry entry{key, type, value};
  return SaveEntries(path, &entry, 1, flush);
}

bool SaveFile::SaveEntries(const std::string& path, const Entry* entries, size_t count, bool flush) {
  std::string key = entries[0].key;  // what the warnings name
  for (size_t i = 1; i < count; ++i) key += " and " + entries[i].key;
  if (Unsafe().count(path) && FileSystem::FileExists(path)) {
    Log::Warning("Save file " + path + " is damaged and could not be kept aside; " + key + " not saved");
    return false;
  }
  Unsafe().erase(path);
  Ordered doc = Ordered::object();
  if (FileSystem::FileExists(path)) {
    std::string text, unreadable;
    std::string problem = ReadDocument(path, text, unreadable);
    if (!unreadable.empty()) {
      // Writing now would drop the file's other keys.
      Log::Warning("Save file " + path + " could not be read (" + unreadable + "); " + key + " not saved");
      return false;
    }
    if (problem.empty()) problem = ParseDocument(text, doc);
    if (!problem.empty()) {
      if (!KeepDamaged(path, problem, "writing a new file", key + " not saved")) return false;
      doc = Ordered::object();
    }
  }
  for (size_t i = 0; i < count; ++i)
    doc[entries[i].key] = InOrder(entries[i].type, SaveValue(entries[i].type, entries[i].value));
  std::string error;
  if (!FileSystem::WriteTextAtomic(path, doc.dump(2) + "\n", &error, flush)) {
    Log::Warning("Save file " + path + " not written (" + error + "); " + key + " not saved");
    return false;
  }
  return true;
}

bool SaveFile::SaveNumberInPlace(const std::string& key, const char* member, double value, const std::string& path) {
  // Small files only; the counter's is about 150 bytes. Main thread only.
  constexpr size_t kCap = 4096;
  static char in[kCap], out[kCap + 64], tmp[4096];
  if (!std::isfinite(value) || Unsafe().count(path)) return false;
  size_t size = 0;
  if (!FileSystem::ReadSmall(path.c_str(), in, kCap, size)) return false;
  const std::string_view text(in, size), name(member);
  // A whole document as Save writes it: braces balanced outside strings,
  // the closing one last.
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < size; ++i) {
    const char c = in[i];
    if (quoted) {
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth < 0) {
      return false;
    }
  }
  if (quoted || depth != 0 || !text.ends_with("}\n")) return false;
  // `"key": {\n    "member": N\n  }` at the top level.
  constexpr std::string_view open = "\": {\n    \"", colon = "\": ", close = "\n  }";
  size_t at = 0, number = std::string_view::npos;
  while ((at = text.find(key, at)) != std::string_view::npos) {
    size_t p = at + key.size();
    at = p;
    if (p - key.size() < 4 || text.substr(p - key.size() - 4, 4) != "\n  \"") continue;
    if (text.substr(p, open.size()) != open) continue;
    p += open.size();
    if (text.substr(p, name.size()) != name || text.substr(p + name.size(), colon.size()) != colon) continue;
    number = p + name.size() + colon.size();
    break;
  }
  if (number == std::string_view::npos) return false;
  const size_t end = text.find('\n', number);
  if (end == std::string_view::npos || text.substr(end, close.size()) != close) return false;
  double old = 0;
  const auto [parsed, ec] = std::from_chars(in + number, in + end, old);
  if (ec != std::errc() || parsed != in + end) return false;
  // The number as the JSON writer spells it (140.0, 1e+20).
  char digits[64];
  char* last = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
  const size_t width = static_cast<size_t>(last - digits);
  std::memcpy(out, in, number);
  std::memcpy(out + number, digits, width);
  std::memcpy(out + number + width, in + end, size - end);
  const int n = std::snprintf(tmp, sizeof tmp, "%s.%ld-n.tmp", path.c_str(), static_cast<long>(::getpid()));
  if (n <= 0 || static_cast<size_t>(n) >= sizeof tmp) return false;
  return FileSystem::ReplaceUnflushed(path.c_str(), tmp, out, number + width + size - end);
}

}  // namespace Engine
