#include "engine/Assets.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/DataLoader.h"
#include "engine/Template.h"

namespace Engine {

namespace {
struct Store {
  std::vector<std::string> roots{CUBEDRIVE_SOURCE_ASSETS};
  std::map<std::string, Assets::FolderLoader> loaders;
  std::map<std::string, std::map<std::string, std::unique_ptr<Resource>>> resources;
  std::map<std::string, std::unique_ptr<Template>> templates;
  std::set<std::string> loading;  // "folder/name" being loaded, for cycles
};
Store& S() {
  static Store s;
  return s;
}

std::unique_ptr<Resource> LoadConfigAsset(const std::string& name) {
  std::string rel = "config/" + name + ".json";
  Json j;
  Assets::ReadJson(rel, j);
  std::string file = Assets::Find(rel);
  if (!j.is_object()) throw DataError(file, "", "", "a configuration asset is a JSON object");
  if (!j.contains("type") || !j["type"].is_string())
    throw DataError(file, "", "type", "a configuration asset needs a \"type\" naming its class");
  std::string type = j["type"].get<std::string>();
  const ClassInfo* cls = ClassRegistry::Find(type);
  if (!cls || cls->kind != ClassInfo::Kind::Asset || !cls->createAsset)
    throw DataError(file, "", "type", "unknown configuration asset type \"" + type + "\"");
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
      throw DataError(file, "", e.field(), e.problem().empty() ? e.what() : e.problem());
    }
  }
  return r;
}

std::string LineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}
}  // namespace

void Assets::SetRoots(std::vector<std::string> roots) { S().roots = std::move(roots); }
const std::vector<std::string>& Assets::Roots() { return S().roots; }

std::string Assets::Find(const std::string& rel) {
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
  if (!in && !in.eof()) throw DataError(path, "", "", "cannot read the file");
  return ss.str();
}

void Assets::ReadJson(const std::string& rel, Json& out) {
  std::string text = ReadText(rel);
  try {
    out = Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw DataError(Find(rel), "", "", "malformed JSON at " + LineAndColumn(text, e.byte) + ": " + e.what());
  }
}

void Assets::RegisterFolder(const std::string& folder, FolderLoader loader) { S().loaders[folder] = std::move(loader); }
bool Assets::HasFolder(const std::string& folder) { return folder == "config" || S().loaders.count(folder) > 0; }

Resource* Assets::GetResource(const std::string& folder, const std::string& name) {
  Store& s = S();
  auto& byName = s.resources[folder];
  auto it = byName.find(name);
  if (it != byName.end()) return it->second.get();
  std::string key = folder + "/" + name;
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
    s.loading.erase(key);
    throw;
  }
  s.loading.erase(key);
  if (r->name().empty()) r->SetName(name);
  Resource* raw = r.get();
  byName[name] = std::move(r);
  return raw;
}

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
    s.templates.erase(name);
    throw;
  }
  return raw;
}

const Template* Assets::GetTemplate(const std::string& name) {
  Store& s = S();
  auto it = s.templates.find(name);
  if (it != s.templates.end()) return it->second.get();
  std::string rel = "templates/" + name + ".json";
  Json j;
  ReadJson(rel, j);
  return AddCompiled(name, Find(rel), j);
}

const Template* Assets::AddTemplate(const std::string& name, const std::string& jsonText) {
  Json j;
  try {
    j = Json::parse(jsonText);
  } catch (const Json::parse_error& e) {
    throw DataError(name, "", "", "malformed JSON at " + LineAndColumn(jsonText, e.byte) + ": " + e.what());
  }
  return AddCompiled(name, "template " + name, j);
}

void Assets::UnloadAll() {
  Store& s = S();
  s.templates.clear();
  s.resources.clear();
  s.loading.clear();
}

}  // namespace Engine
