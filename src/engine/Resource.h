#pragma once
// Loaded assets: anything designer data names by a string and that lives for
// the whole process once loaded (configuration assets, materials, meshes,
// sprites, sounds, fonts). Each kind lives in one folder under the asset
// root; see Assets::RegisterFolder.
#include <string>

#include "engine/Object.h"

namespace Engine {

class Resource : public Object {
 public:
  const std::string& name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

 private:
  std::string _name;
};

// Base of designer configuration assets: JSON files in assets/config/ with a
// "type" member naming the class, and the reflected fields beside it.
class ConfigAsset : public Resource {
 public:
  static const char* ResourceFolder() { return "config"; }
  // Called after the fields are loaded; throw DataError to reject. Also
  // called after a live reload has written new fields into the asset.
  virtual void OnLoaded() {}
  // Live reload (Assets::ReloadChanged): around the moment the file's fields
  // are written into this very object. An asset that keeps play state in
  // designer fields (the user's switches, the player's place) saves it
  // before and puts it back after.
  virtual void OnReloading() {}
  virtual void OnReloaded() {}
};

}  // namespace Engine
