#pragma once
// Templates: JSON trees of objects with components and field values, under
// assets/templates/<Name>.json, loaded and validated once by name.
//
// Node format:
//   { "name": "Block", "tag": "Block", "layer": "Blocks", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Block3D", "enabled": true, "_collider": "Body" } ],
//     "children": [ ..., { "template": "Label", "name": "Front", "position": [0, 0.4, -0.4],
//                          "overrides": { "TextLabel": { "text": "12" } } } ] }
// References to objects of the same tree are paths of names from the root
// ("." is the root itself); templates and assets are referred to by name.
#include <cstddef>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {

class GameObject;
class Transform;
class Scene;
struct CompiledNode;

// What one template or scene file may hold: components on one object, and
// objects in all (nested templates counted in full). More is a load error.
inline constexpr size_t kMaxComponentsPerObject = 256;
inline constexpr size_t kMaxObjectsPerTemplate = 20000;

class Template : public Object {
 public:
  Template(std::string name, std::string file);
  ~Template() override;
  const std::string& name() const { return _name; }
  const std::string& file() const { return _file; }
  const CompiledNode& root() const { return *_root; }
  // The root object's own local pose and active flag, as a fresh copy gets them.
  Vec3 RootPosition() const;
  Quat RootRotation() const;
  Vec3 RootScale() const;
  bool RootActive() const;
  // The root object carries a component of the named class (or of a class
  // derived from it).
  bool RootHasComponent(const std::string& className) const;
  // The designer's value of `key` on the first component of the root object
  // (as written in this template's own file, not a nested one's) that
  // gives it; null when none does.
  const nlohmann::json* RootComponentField(const char* key) const;
  // The local position of the object at `path` below the root ("Cell0",
  // "Cells/Cell0"), as a fresh copy places it; false when there is none.
  bool ChildPosition(const std::string& path, Vec3& out) const;

 private:
  friend class Assets;
  friend class TemplateBuilder;
  friend std::unique_ptr<Template> CompileTemplate(const std::string&, const std::string&, const nlohmann::json&);
  std::string _name;
  std::string _file;
  std::unique_ptr<nlohmann::json> _json;  // compiled nodes point into it
  std::unique_ptr<CompiledNode> _root;
};

// For the asset store: parse a template's nodes, then build it once without
// waking anything so that every error shows at load time.
std::unique_ptr<Template> CompileTemplate(const std::string& name, const std::string& file, const nlohmann::json& json);
void ValidateTemplate(const Template& t);

// A designer field naming a template. Empty when the data says null.
class TemplateRef {
 public:
  TemplateRef() = default;
  explicit TemplateRef(const Template* t) : _t(t) {}
  const Template* get() const { return _t; }
  explicit operator bool() const { return _t != nullptr; }
  bool operator==(const TemplateRef& o) const { return _t == o._t; }
  // The template's identity (pools are keyed by it); 0 when empty.
  int GetInstanceID() const { return _t ? _t->GetInstanceID() : 0; }
  const std::string& name() const;

 private:
  const Template* _t = nullptr;
};

// A fresh copy of the template, at the template's own local pose under
// `parent` (scene root when null). Awake and OnEnable of the copy run before
// this returns when it ends up active in the hierarchy.
GameObject* Instantiate(const TemplateRef& t, Transform* parent = nullptr);
// The same, placed at a world position and rotation.
GameObject* Instantiate(const TemplateRef& t, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);

// Builds the objects of a scene file (assets/scenes/<name>.json) into `scene`.
void LoadSceneFile(Scene& scene, const std::string& name);
// The same from JSON text (tests); `label` names it in error messages.
void LoadSceneText(Scene& scene, const std::string& text, const std::string& label);

}  // namespace Engine
