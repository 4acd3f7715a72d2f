#pragma once
// The asset store. Designer data is read from a list of roots, the first one
// that holds a file wins: the designer-data root (assets/ next to the
// executable, or --assets DIR) and the generated-assets root (fonts, sounds
// and icons made at build time). Everything loaded stays loaded for the
// process; tests call UnloadAll between cases.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Resource.h"

namespace Engine {

class Template;

class Assets {
 public:
  static void SetRoots(std::vector<std::string> roots);
  static const std::vector<std::string>& Roots();

  // Whether designer data may name `name` (an asset, a template, a path
  // under a root): letters, digits, '_', '-', '.' and '/', not starting with
  // '/', with no ".." component. Anything else could reach outside the roots.
  static bool IsValidName(const std::string& name);
  static std::string NameRule();

  // Full path of a file under the roots, or "" when no root has it (or the
  // path is not a valid name).
  static std::string Find(const std::string& relativePath);
  static bool Exists(const std::string& relativePath) { return !Find(relativePath).empty(); }
  // Whole file; throws DataError naming the file when it is missing.
  static std::string ReadText(const std::string& relativePath);
  // Parsed JSON; throws DataError with the parser's position when malformed.
  static void ReadJson(const std::string& relativePath, nlohmann::json& out);

  // A loader makes the resource `name` of one folder ("materials", "sounds",
  // ...). It throws DataError when the asset is missing or malformed. Loaders
  // must not need a window or GPU (upload lazily), so headless runs load the
  // same data.
  using FolderLoader = std::function<std::unique_ptr<Resource>(const std::string& name)>;
  static void RegisterFolder(const std::string& folder, FolderLoader loader);
  static bool HasFolder(const std::string& folder);

  // Loads once; throws DataError for a missing or malformed asset, or a name
  // that is not valid.
  static Resource* GetResource(const std::string& folder, const std::string& name);
  template <class T> static T* Get(const std::string& name) {
    return dynamic_cast<T*>(GetResource(T::ResourceFolder(), name));
  }
  // A configuration asset by name; null when it has another type.
  template <class T> static T* GetConfig(const std::string& name) {
    return dynamic_cast<T*>(GetResource("config", name));
  }
  // Adds a resource made in code (tests, procedural meshes).
  static Resource* AddResource(const std::string& folder, std::unique_ptr<Resource> resource);

  static const Template* GetTemplate(const std::string& name);
  // A template from JSON text (tests); validated like a file.
  static const Template* AddTemplate(const std::string& name, const std::string& jsonText);

  // Live reload of designer data (testers' key and panel, --watch). Reads
  // the file of every loaded configuration asset and template again; those
  // whose text changed are first built in full as fresh copies, and only when
  // every one of them is good are they applied: a configuration asset keeps
  // its identity (every pointer to it stays valid) and gets the file's fields
  // written into it (a field no longer in the file keeps its value), then
  // OnLoaded again; a template gets its new nodes, so the next Instantiate
  // builds the new tree while objects already built stay as they are. A bad
  // file throws DataError (file, object, field) and nothing changes.
  // Returns the relative paths of the files applied.
  static std::vector<std::string> ReloadChanged();
  // Whether the file of a loaded configuration asset or template has been
  // written since it was last read (a cheap check, for polling).
  static bool AnyFileTouched();

  static void UnloadAll();
};

}  // namespace Engine
