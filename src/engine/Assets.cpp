/*
 * Finds asset files under a list of roots, builds objects from them once and hands out raw
 * pointers to what the store here goes on owning. A request is answered from the store, and only
 * on a miss from the file, through the parser and the class or loader that builds the result. A
 * configuration asset or template loaded from a file leaves a stamp of path, time and text hash,
 * which live reload compares to find what changed. Reload updates objects in place, so pointers
 * already handed out stay valid; UnloadAll ends them.
 */
#include "engine/Assets.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <typeinfo>

#include "engine/DataLoader.h"
#include "engine/JsonParse.h"
#include "engine/Template.h"

namespace Engine {

namespace {
// A designer file as it was last read, for live reload.
struct FileStamp {
  std::string full;
  std::filesystem::file_time_type written{};
  size_t textHash = 0;
};
// Owns all loaded assets. Resources are keyed by folder, then name; being maps, they keep
// references to their entries valid while a nested load inserts others.
struct Store {
  std::vector<std::string> roots{CUBEDRIVE_SOURCE_ASSETS};
  std::map<std::string, Assets::FolderLoader> loaders;
  std::map<std::string, std::map<std::string, std::unique_ptr<Resource>>> resources;
  std::map<std::string, std::unique_ptr<Template>> templates;
  std::set<std::string> loading;            // "folder/name" being loaded, for cycles
  std::map<std::string, FileStamp> stamps;  // by relative path
  // Template contents replaced by a live reload, kept so that nothing built
  // from them can be left pointing into freed nodes.
  std::vector<std::unique_ptr<Template>> retired;
};
// Built on first use, so a folder can be registered during static initialisation, whatever the
// order of the source files.
Store& S() {
  static Store s;
  return s;
}

// A time that cannot be read becomes the default value instead of an exception, so a file deleted
// since its stamp normally counts as touched.
std::filesystem::file_time_type WrittenAt(const std::string& full) {
  std::error_code ec;
  auto t = std::filesystem::last_write_time(full, ec);
  return ec ? std::filesystem::file_time_type{} : t;
}

void Stamp(const std::string& rel, const std::string& text) {
  FileStamp& st = S().stamps[rel];
  st.full = Assets::Find(rel);
  st.written = WrittenAt(st.full);
  st.textHash = std::hash<std::string>{}(text);
}

Json ParseText(const std::string& text, const std::string& file);

// Builds a detached asset from the given text and neither stores nor stamps it, which lets
// ReloadChanged use it for trial builds. The parsed JSON and the class go back to the caller so
// that the same fields can later be loaded into the live object.
std::unique_ptr<Resource> LoadConfigFrom(const std::string& name, const std::string& text, Json& j,
                                         const ClassInfo*& clsOut) {
  std::string rel = "config/" + name + ".json";
  std::string file = Assets::Find(rel);
  j = ParseText(text, file);
  if (!j.is_object()) throw DataError(file, "", "", "a configuration asset is a JSON object");
  if (!j.contains("type") || !j["type"].is_string())
    throw DataError(file, "", "type", "a configuration asset needs a \"type\" naming its class");
  std::string type = j["type"].get<std::string>();
  const ClassInfo* cls = ClassRegistry::Find(type);
  if (!cls || cls->kind != ClassInfo::Kind::Asset || !cls->createAsset)
    throw DataError(file, "", "type", "unknown configuration asset type \"" + type + "\"");
  clsOut = cls;
  std::unique_ptr<Resource> r = cls->createAsset();
  r->SetName(name);
  LoadContext ctx;
  ctx.file = file;
  ctx.allowObjectRefs = false;
  LoadFields(cls, cls->fromResource(r.get()), j, ctx, {"type"});
  if (auto* ca = dynamic_cast<ConfigAsset*>(r.get())) {
    try {
      ca->OnLoaded();
    } catch (const DataError& e) {
      // OnLoaded knows the field but not the file, as in UpgradeSO's check of _type, so the error
      // is thrown again with the path filled in.
      throw DataError(file, "", e.field(), e.problem().empty() ? e.what() : e.problem());
    }
  }
  return r;
}

std::unique_ptr<Resource> LoadConfigAsset(const std::string& name) {
  std::string rel = "config/" + name + ".json";
  std::string text = Assets::ReadText(rel);
  Json j;
  const ClassInfo* cls = nullptr;
  std::unique_ptr<Resource> r = LoadConfigFrom(name, text, j, cls);
  // Reached only when the build succeeded: a failed load leaves no stamp behind.
  Stamp(rel, text);
  return r;
}

Json ParseText(const std::string& text, const std::string& file) {
  try {
    return ParseJson(text);
  } catch (const JsonParseError& e) {
    throw DataError(file, "", "", "malformed JSON at " + LineAndColumn(text, e.byte()) + ": " + e.what());
  }
}
}  // namespace

void Assets::SetRoots(std::vector<std::string> roots) { S().roots = std::move(roots); }
const std::vector<std::string>& Assets::Roots() { return S().roots; }

bool Assets::IsValidName(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  size_t start = 0;
  // Runs one step past the end so that the last part is checked like the others. In "a/../b" the
  // slash at index 4 closes the part that began at 2, which is ".." and is refused; "a..b" is a
  // single part and passes.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      if (name.compare(start, i - start, "..") == 0 && i - start == 2) return false;
      start = i + 1;
      continue;
    }
    const char c = name[i];
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string Assets::NameRule() {
  return "names are letters, digits, '_', '-', '.' and '/', with no \"..\" part and no leading '/'";
}

// Roots are tried in order and the first one holding the file wins. An invalid name gives the same
// empty result as a file that is not there.
std::string Assets::Find(const std::string& rel) {
  if (!IsValidName(rel)) return "";
  for (const std::string& root : S().roots) {
    std::filesystem::path p = std::filesystem::path(root) / rel;
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p.string();
  }
  return "";
}

std::string Assets::ReadText(const std::string& rel) {
  std::string path = Find(rel);
  if (path.empty()) {
    std::string where = S().roots.empty() ? std::string("(no asset roots)") : S().roots.front();
    throw DataError(rel, "", "", "missing asset (looked under " + where + ")");
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  // A failed open sets the stream's fail bit and throws here. An empty file sets only the fail bit
  // of ss, so it comes back as an empty string.
  if (!in && !in.eof()) throw DataError(path, "", "", "cannot read the file");
  return ss.str();
}

void Assets::ReadJson(const std::string& rel, Json& out) { out = ParseText(ReadText(rel), Find(rel)); }

void Assets::RegisterFolder(const std::string& folder, FolderLoader loader) { S().loaders[folder] = std::move(loader); }
// "config" has no entry among the loaders because GetResource builds it itself.
bool Assets::HasFolder(const std::string& folder) { return folder == "config" || S().loaders.count(folder) > 0; }

// Returns the stored object or loads it on first request. The pointer stays owned by the store and
// lasts until UnloadAll, or until AddResource puts another object under the same folder and name.
// A failed load stores nothing, so the next request tries again.
Resource* Assets::GetResource(const std::string& folder, const std::string& name) {
  Store& s = S();
  if (!IsValidName(name))
    throw DataError(folder + "/" + name, "", "", "\"" + name + "\" is not a valid asset name (" + NameRule() + ")");
  auto& byName = s.resources[folder];
  auto it = byName.find(name);
  if (it != byName.end()) return it->second.get();
  std::string key = folder + "/" + name;
  // If loading A asks for B and B asks for A, A's key is still in the set and the second request
  // throws instead of recursing without end.
  if (s.loading.count(key)) throw DataError(key, "", "", "asset refers to itself while loading");
  std::unique_ptr<Resource> r;
  s.loading.insert(key);
  try {
    if (folder == "config") {
      r = LoadConfigAsset(name);
    } else {
      auto l = s.loaders.find(folder);
      if (l == s.loaders.end()) throw DataError(key, "", "", "no loader for assets of kind \"" + folder + "\"");
      r = l->second(name);
      if (!r) throw DataError(key, "", "", "missing asset");
    }
  } catch (...) {
    // Without this, a retry after a failed load would be reported as an asset that refers to
    // itself.
    s.loading.erase(key);
    throw;
  }
  s.loading.erase(key);
  if (r->name().empty()) r->SetName(name);
  Resource* raw = r.get();
  byName[name] = std::move(r);
  return raw;
}

// Files the object under its own name, so the name must be set beforehand. An object already
// stored there is destroyed, and pointers to it with it.
Resource* Assets::AddResource(const std::string& folder, std::unique_ptr<Resource> resource) {
  Resource* raw = resource.get();
  S().resources[folder][resource->name()] = std::move(resource);
  return raw;
}

static const Template* AddCompiled(const std::string& name, const std::string& file, const Json& json) {
  Store& s = S();
  // Registered before validation so that a template may name itself (a
  // pooled object that knows its own template).
  std::unique_ptr<Template> t = CompileTemplate(name, file, json);
  const Template* raw = t.get();
  s.templates[name] = std::move(t);
  try {
    ValidateTemplate(*raw);
  } catch (...) {
    // Takes the rejected template out again, otherwise GetTemplate would find it in the store and
    // return it.
    s.templates.erase(name);
    throw;
  }
  return raw;
}

const Template* Assets::GetTemplate(const std::string& name) {
  Store& s = S();
  auto it = s.templates.find(name);
  // The store is asked before the name is checked, so a template added from code is found even if
  // its name would not be valid for a file.
  if (it != s.templates.end()) return it->second.get();
  if (!IsValidName(name))
    throw DataError("templates/" + name, "", "", "\"" + name + "\" is not a valid template name (" + NameRule() + ")");
  std::string rel = "templates/" + name + ".json";
  std::string text = ReadText(rel);
  Json j = ParseText(text, Find(rel));
  const Template* t = AddCompiled(name, Find(rel), j);
  Stamp(rel, text);
  return t;
}

const Template* Assets::AddTemplate(const std::string& name, const std::string& jsonText) {
  Json j;
  try {
    j = ParseJson(jsonText);
  } catch (const JsonParseError& e) {
    throw DataError(name, "", "", "malformed JSON at " + LineAndColumn(jsonText, e.byte()) + ": " + e.what());
  }
  // No stamp is made, since there is no file for live reload to compare with.
  return AddCompiled(name, "template " + name, j);
}

bool Assets::AnyFileTouched() {
  // Compares times only and reads no text, which keeps polling cheap. Any difference counts, so a
  // file put back with an older time is noticed too.
  for (const auto& [rel, st] : S().stamps)
    if (!st.full.empty() && WrittenAt(st.full) != st.written) return true;
  return false;
}

// Returns the relative paths of the files applied. A throw from the first two steps leaves the
// live assets with their old contents.
std::vector<std::string> Assets::ReloadChanged() {
  Store& s = S();
  struct PendingConfig {
    Resource* target;
    const ClassInfo* cls;
    Json json;
    std::string rel, text;
  };
  struct PendingTemplate {
    Template* target;
    std::unique_ptr<Template> fresh;
    std::string rel, text;
  };
  std::vector<PendingConfig> configs;
  std::vector<PendingTemplate> templates;
  // The text as it is now, or nothing when it has not changed since it was read.
  auto changedText = [&](const std::string& rel, std::string& text) {
    auto st = s.stamps.find(rel);
    if (st == s.stamps.end()) return false;  // made in code (tests), not from a file
    text = ReadText(rel);
    // Seen, good or bad: polling waits for the next write.
    st->second.written = WrittenAt(st->second.full);
    // Only the time was updated above; the hash waits for Stamp in step 3. A refused file thus no
    // longer counts as touched, yet the next call still sees its text as changed and checks it
    // again.
    return std::hash<std::string>{}(text) != st->second.textHash;
  };

  // 1. Build everything that changed, as fresh copies; the first bad file
  // throws before anything is applied.
  for (auto& [name, resource] : s.resources["config"]) {
    std::string rel = "config/" + name + ".json", text;
    if (!changedText(rel, text)) continue;
    Json j;
    const ClassInfo* cls = nullptr;
    std::unique_ptr<Resource> fresh = LoadConfigFrom(name, text, j, cls);
    const Resource& loaded = *fresh;
    const Resource& current = *resource;
    // The new values are loaded into the existing object, whose class is fixed, so a changed
    // "type" cannot be applied.
    if (typeid(loaded) != typeid(current))
      throw DataError(Find(rel), "", "type", "a configuration asset cannot change its type while the game runs");
    // The fresh copy was only a test and is dropped at the end of this pass; its JSON is kept for
    // step 3.
    configs.push_back({resource.get(), cls, std::move(j), rel, std::move(text)});
  }
  for (auto& [name, t] : s.templates) {
    std::string rel = "templates/" + name + ".json", text;
    if (!changedText(rel, text)) continue;
    Json j = ParseText(text, Find(rel));
    // Nested and self references resolve to the templates in the store, so
    // identities (pool keys) survive the swap below.
    std::unique_ptr<Template> fresh = CompileTemplate(name, Find(rel), j);
    ValidateTemplate(*fresh);
    templates.push_back({t.get(), std::move(fresh), rel, std::move(text)});
  }

  // 2. A file that is good on its own can still break the files that use it
  // (a weapon whose bullet template lost its Bullet): with the new templates
  // in place, every template and configuration asset is built again, and
  // the first failure puts the old templates back and refuses the reload.
  auto swapTemplates = [&] {
    for (PendingTemplate& p : templates) {
      // Contents are exchanged rather than the Template objects, so their addresses hold. Calling
      // this a second time restores the old state, which is what the failure path relies on.
      std::swap(p.target->_json, p.fresh->_json);
      std::swap(p.target->_root, p.fresh->_root);
    }
  };
  if (!configs.empty() || !templates.empty()) {
    swapTemplates();
    try {
      std::vector<const Template*> all;
      for (const auto& [name, t] : s.templates) all.push_back(t.get());
      for (const Template* t : all) ValidateTemplate(*t);
      std::vector<std::string> names;
      for (const auto& [name, resource] : s.resources["config"])
        if (s.stamps.count("config/" + name + ".json")) names.push_back(name);  // not one made in code
      for (const std::string& name : names) {
        Json j;
        const ClassInfo* cls = nullptr;
        // The built asset is discarded at once; what matters is whether building it throws.
        LoadConfigFrom(name, ReadText("config/" + name + ".json"), j, cls);
      }
    } catch (...) {
      swapTemplates();
      throw;
    }
  }

  // 3. Apply: the same text on the live objects cannot fail where the fresh
  // copies did not.
  std::vector<std::string> applied;
  for (PendingConfig& p : configs) {
    auto* ca = dynamic_cast<ConfigAsset*>(p.target);
    // Called while the object still holds its old values; OnLoaded and OnReloaded follow once the
    // new ones are in.
    if (ca) ca->OnReloading();
    LoadContext ctx;
    ctx.file = Find(p.rel);
    ctx.allowObjectRefs = false;
    LoadFields(p.cls, p.cls->fromResource(p.target), p.json, ctx, {"type"});
    if (ca) {
      ca->OnLoaded();
      ca->OnReloaded();
    }
    // Records the new hash, so the next call finds this file unchanged.
    Stamp(p.rel, p.text);
    applied.push_back(p.rel);
  }
  for (PendingTemplate& p : templates) {
    // Swapped in already: the old contents are kept for what was built from them.
    s.retired.push_back(std::move(p.fresh));
    Stamp(p.rel, p.text);
    applied.push_back(p.rel);
  }
  return applied;
}

// Destroys the assets, retired template contents included, so no pointer from GetResource or
// GetTemplate may be used afterwards. Roots and folder loaders remain, and assets can be loaded
// again.
void Assets::UnloadAll() {
  Store& s = S();
  s.templates.clear();
  s.resources.clear();
  s.loading.clear();
  s.stamps.clear();
  s.retired.clear();
}

}  // namespace Engine
