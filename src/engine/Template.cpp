/*
 * Turns JSON object trees into GameObjects in two steps. Compile checks the JSON and makes
 * CompiledNodes, which keep pointers into that JSON; Build creates the objects and loads their
 * fields, collecting references and event calls in a LoadContext. Those are resolved by path once
 * the tree they refer to exists, and FinishConstruction comes last. A nested template is built and
 * resolved by itself before the outer file changes it. Failures throw DataError, and the objects
 * built so far are destroyed first.
 */
#include "engine/Template.h"

#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "engine/Assets.h"
#include "engine/DataLoader.h"
#include "engine/EventList.h"
#include "engine/JsonParse.h"
#include "engine/LayerMask.h"
#include "engine/Scene.h"

namespace Engine {

// One component to create, or one set of overrides. `fields` points into the JSON that was
// compiled, so that JSON must outlive the node.
struct CompiledComponent {
  const ClassInfo* cls = nullptr;
  bool enabled = true;
  const Json* fields = nullptr;
};

// One object of a file. The has flags tell a value given in the JSON from a default, which matters
// for a template instance: there a value not given must leave the nested template's own value
// alone.
struct CompiledNode {
  std::string name = "GameObject";
  std::string path;
  std::string tag;
  bool hasName = false, hasTag = false, hasLayer = false, hasActive = false;
  bool hasPosition = false, hasRotation = false, hasScale = false;
  int layer = 0;
  bool active = true;
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 scale{1.0f};
  // Set when this object is an instance of another template; `components` is then empty and
  // `overrides` may be filled. Not owned by the node.
  const Template* nested = nullptr;
  std::vector<CompiledComponent> overrides;
  std::vector<CompiledComponent> components;
  std::vector<CompiledNode> children;
  // An instance of a template of 3 objects with 2 plain children of its own counts 3 + 1 + 1 = 5.
  size_t objectCount = 1;  // this object and all below it, nested templates in full
};

// Builds object trees from compiled nodes. One builder per instantiation.
class TemplateBuilder {
 public:
  static void Compile(const Json& j, CompiledNode& out, const std::string& parentPath, const std::string& file);
  static GameObject* Build(Scene& scene, const CompiledNode& node, Transform* parent, LoadContext& ctx);
  static void ResolveAgainst(LoadContext& ctx, const std::function<GameObject*(const std::string&)>& find);
  static void ResolveInTree(LoadContext& ctx, GameObject* root);
};

// Follows the chain of nested templates to the first root that gives a position; a root that is
// not an instance ends the chain with its own value or the default. The three methods below work
// the same way.
Vec3 Template::RootPosition() const {
  if (_root->hasPosition || !_root->nested) return _root->position;
  return _root->nested->RootPosition();
}
Quat Template::RootRotation() const {
  if (_root->hasRotation || !_root->nested) return _root->rotation;
  return _root->nested->RootRotation();
}
Vec3 Template::RootScale() const {
  if (_root->hasScale || !_root->nested) return _root->scale;
  return _root->nested->RootScale();
}
bool Template::RootActive() const {
  if (_root->hasActive || !_root->nested) return _root->active;
  return _root->nested->RootActive();
}

// A component also counts under the names of its base classes. The nested template is asked first,
// because an instance has no components of its own and its overrides cannot add one.
bool Template::RootHasComponent(const std::string& className) const {
  if (_root->nested && _root->nested->RootHasComponent(className)) return true;
  for (const CompiledComponent& cc : _root->components)
    for (const ClassInfo* c = cc.cls; c; c = c->base)
      if (c->name == className) return true;
  return false;
}

// Gives the raw JSON of the first component, in file order, that has the key, or null. It looks
// neither into a nested template nor into overrides, so a root that is an instance gives null. The
// pointer lives as long as the template's JSON.
const Json* Template::RootComponentField(const char* key) const {
  for (const CompiledComponent& cc : _root->components) {
    if (!cc.fields || !cc.fields->is_object()) continue;
    auto it = cc.fields->find(key);
    if (it != cc.fields->end()) return &*it;
  }
  return nullptr;
}

// Finds a descendant by names joined with slashes and gives its local position. For "a/b" it looks
// for "a" among the root's children, then "b" among the children of "a"; the first of several
// equal names wins. Children that come from a nested template are not searched, and `out` is
// untouched when false is returned.
bool Template::ChildPosition(const std::string& path, Vec3& out) const {
  const CompiledNode* node = _root.get();
  size_t from = 0;
  while (node && from <= path.size()) {
    const size_t slash = path.find('/', from);
    const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    const CompiledNode* found = nullptr;
    for (const CompiledNode& child : node->children)
      if (child.name == part) {
        found = &child;
        break;
      }
    node = found;
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  if (!node) return false;
  // An instance that gives no position of its own sits where its template's root does.
  out = node->hasPosition || !node->nested ? node->position : node->nested->RootPosition();
  return true;
}

Template::Template(std::string name, std::string file) : _name(std::move(name)), _file(std::move(file)) {}
// Defaulted here, after CompiledNode is defined, so that the compiled tree is deleted with its
// full type known.
Template::~Template() = default;

const std::string& TemplateRef::name() const {
  // The method returns a reference, so an empty TemplateRef needs a string that outlives the call.
  static const std::string empty;
  return _t ? _t->name() : empty;
}

namespace {
// Names of the templates now being compiled. A node that names one of them would nest a template
// in itself without end, so Compile refuses it.
std::set<std::string>& Compiling() {
  static std::set<std::string> s;
  return s;
}

// Refuses misspelt keys, which would otherwise be ignored without a word. The message spells out
// the property names, so a change to the list passed by Compile must be made here too.
void CheckKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& file,
               const std::string& path) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok)
      throw DataError(file, path, it.key(),
                      "unknown object property (expected one of name, tag, layer, "
                      "active, position, rotation, scale, components, children, "
                      "template, overrides)");
  }
}

// Goes through the same LoadValue as component fields, with a context that carries the place for
// error messages. With allowScalar a single number fills all three parts: a scale of 2 becomes (2,
// 2, 2).
Vec3 ReadVec3(const Json& v, const std::string& file, const std::string& path, const char* key, bool allowScalar) {
  LoadContext ctx;
  ctx.file = file;
  ctx.objectPath = path;
  ctx.fieldPath = key;
  if (allowScalar && v.is_number()) {
    float f = 1;
    LoadValue(TypeOf<float>(), v, &f, ctx);
    return Vec3(f);
  }
  Vec3 out;
  LoadValue(TypeOf<Vec3>(), v, &out, ctx);
  return out;
}

// Big enough for any designer's tree, small enough that a file cannot ask
// for more objects than the game can build (a template nested a few times
// in itself multiplies its objects).
void CheckObjectCount(size_t count, const std::string& file, const std::string& path) {
  // Exactly the limit is still allowed. As the check follows each addition, both numbers added
  // were within the limit before, and the sum cannot overflow.
  if (count > kMaxObjectsPerTemplate)
    throw DataError(file, path, "children",
                    "more than " + std::to_string(kMaxObjectsPerTemplate) +
                        " objects in one file (nested templates counted in full)");
}

// The object check comes first, since the key lookups after it need an object. The class must be
// registered as a component, not merely be known to the registry.
const ClassInfo* ComponentClass(const Json& c, const std::string& file, const std::string& path) {
  if (!c.is_object()) throw DataError(file, path, "components", "each component must be an object");
  if (!c.contains("type") || !c["type"].is_string())
    throw DataError(file, path, "components", "a component without a \"type\"");
  std::string type = c["type"].get<std::string>();
  const ClassInfo* cls = ClassRegistry::Find(type);
  if (!cls || cls->kind != ClassInfo::Kind::Component)
    throw DataError(file, path, "components", "unknown component type \"" + type + "\"");
  return cls;
}
}  // namespace

// Fills `out` from one JSON object and then from its children, recursively. The order matters: the
// template comes first because it supplies the default name and count, then the name, because the
// path used in later messages is made from it. Errors before that point carry the parent's path.
void TemplateBuilder::Compile(const Json& j, CompiledNode& out, const std::string& parentPath,
                              const std::string& file) {
  if (!j.is_object()) throw DataError(file, parentPath, "", "an object node must be a JSON object");
  CheckKeys(j,
            {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children", "template",
             "overrides"},
            file, parentPath);
  if (j.contains("template")) {
    const Json& t = j["template"];
    if (!t.is_string()) throw DataError(file, parentPath, "template", "expected the name of a template");
    std::string name = t.get<std::string>();
    if (!Assets::IsValidName(name))
      throw DataError(file, parentPath, "template",
                      "\"" + name + "\" is not a valid template name (" + Assets::NameRule() + ")");
    if (Compiling().count(name))
      throw DataError(file, parentPath, "template", "template \"" + name + "\" contains itself");
    try {
      out.nested = Assets::GetTemplate(name);
    } catch (const DataError&) {
      // When the template's file exists the fault lies inside it, and its own error says where.
      // Otherwise the error is replaced by one that names the file holding the reference.
      if (Assets::Exists("templates/" + name + ".json")) throw;
      throw DataError(file, parentPath, "template", "no template named \"" + name + "\"");
    }
    // hasName stays false here, so Build does not set the name again; the copy is for paths and
    // for lookups by name.
    out.name = out.nested->root().name;
    out.objectCount = out.nested->root().objectCount;
  }
  if (j.contains("name")) {
    if (!j["name"].is_string()) throw DataError(file, parentPath, "name", "expected a string");
    out.name = j["name"].get<std::string>();
    out.hasName = true;
  }
  out.path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
  const std::string& path = out.path;
  if (j.contains("tag")) {
    if (!j["tag"].is_string()) throw DataError(file, path, "tag", "expected a string");
    out.tag = j["tag"].get<std::string>();
    out.hasTag = true;
  }
  if (j.contains("layer")) {
    const Json& l = j["layer"];
    if (l.is_number_integer()) {
      // A number that does not fit becomes -1, so that the range check below reports it along with
      // unknown names.
      if (!JsonToInt(l, out.layer)) out.layer = -1;
    } else if (l.is_string()) out.layer = Layers::NameToLayer(l.get<std::string>());
    else throw DataError(file, path, "layer", "expected a layer name or number");
    if (out.layer < 0 || out.layer > 31)
      throw DataError(file, path, "layer", "no layer " + l.dump() + " (see engine/Layers.json)");
    out.hasLayer = true;
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) throw DataError(file, path, "active", "expected true or false");
    out.active = j["active"].get<bool>();
    out.hasActive = true;
  }
  if (j.contains("position")) {
    out.position = ReadVec3(j["position"], file, path, "position", false);
    out.hasPosition = true;
  }
  if (j.contains("rotation")) {
    out.rotation = Euler(ReadVec3(j["rotation"], file, path, "rotation", false));
    out.hasRotation = true;
  }
  if (j.contains("scale")) {
    out.scale = ReadVec3(j["scale"], file, path, "scale", true);
    out.hasScale = true;
  }
  if (j.contains("components")) {
    // An instance's components come from its template. Allowing both would leave Build with a list
    // it does not read for instances.
    if (out.nested)
      throw DataError(file, path, "components", "a template instance takes \"overrides\", not components");
    const Json& cs = j["components"];
    if (!cs.is_array()) throw DataError(file, path, "components", "expected a list");
    if (cs.size() > kMaxComponentsPerObject)
      throw DataError(file, path, "components",
                      std::to_string(cs.size()) + " components on one object; an object holds at most " +
                          std::to_string(kMaxComponentsPerObject));
    for (const Json& c : cs) {
      CompiledComponent cc;
      cc.cls = ComponentClass(c, file, path);
      // A class without a factory can still be named in overrides, where it matches an existing
      // component derived from it.
      if (!cc.cls->createComponent)
        throw DataError(file, path, "components", "\"" + cc.cls->name + "\" is abstract and cannot be added");
      if (c.contains("enabled")) {
        if (!c["enabled"].is_boolean())
          throw DataError(file, path, cc.cls->name + ".enabled", "expected true or false");
        cc.enabled = c["enabled"].get<bool>();
      }
      // Only the address is kept. The JSON array is not changed after this, so its elements stay
      // where they are.
      cc.fields = &c;
      out.components.push_back(cc);
    }
  }
  if (j.contains("overrides")) {
    if (!out.nested) throw DataError(file, path, "overrides", "only a template instance takes overrides");
    const Json& os = j["overrides"];
    if (!os.is_object()) throw DataError(file, path, "overrides", "expected an object of component name to fields");
    for (auto it = os.begin(); it != os.end(); ++it) {
      const ClassInfo* cls = ClassRegistry::Find(it.key());
      if (!cls || cls->kind != ClassInfo::Kind::Component)
        throw DataError(file, path, "overrides", "unknown component type \"" + it.key() + "\"");
      if (!it.value().is_object()) throw DataError(file, path, "overrides." + it.key(), "expected an object");
      // The `true` is a filler: Build does not read `enabled` for overrides and leaves the
      // component's state as the template set it.
      out.overrides.push_back({cls, true, &it.value()});
    }
  }
  if (j.contains("children")) {
    const Json& ch = j["children"];
    if (!ch.is_array()) throw DataError(file, path, "children", "expected a list");
    for (const Json& c : ch) {
      out.children.emplace_back();
      // The reference to the new child stays good during the recursion, which adds to the child's
      // own list and not to this one.
      Compile(c, out.children.back(), path, file);
      out.objectCount += out.children.back().objectCount;
      CheckObjectCount(out.objectCount, file, path);
    }
  }
  CheckObjectCount(out.objectCount, file, path);
}

// With onlyGiven, used for instances, the parts the JSON leaves out keep what the nested template
// set. Otherwise all three are written, defaults included.
static void ApplyPose(const CompiledNode& node, GameObject* go, bool onlyGiven) {
  Transform* t = go->transform();
  if (!onlyGiven || node.hasPosition) t->SetLocalPosition(node.position);
  if (!onlyGiven || node.hasRotation) t->SetLocalRotation(node.rotation);
  if (!onlyGiven || node.hasScale) t->SetLocalScale(node.scale);
}

// The component's own check of its designer data (Component::ValidateData).
static void ValidateComponent(const ClassInfo* cls, const Component* c, const LoadContext& ctx) {
  std::string field, problem;
  // On failure the component names the field at fault; when it leaves that empty the message names
  // just the class.
  if (!c->ValidateData(field, problem))
    throw DataError(ctx.file, ctx.objectPath, field.empty() ? cls->name : cls->name + "." + field, problem);
}

// Fields of one component, their paths named after its class, then its own
// check. The path is put back as it was: in place when it was empty (as it
// always is between components), so that nothing is allocated for it.
static void LoadFieldsOf(const ClassInfo* cls, Component* c, const Json& fields, LoadContext& ctx,
                         std::initializer_list<const char*> reserved = {}) {
  if (ctx.fieldPath.empty()) {
    ctx.fieldPath += cls->name;
    LoadFields(cls, cls->fromComponent(c), fields, ctx, reserved);
    ctx.fieldPath.clear();
  } else {
    std::string saved = ctx.fieldPath;
    ctx.fieldPath = cls->name;
    LoadFields(cls, cls->fromComponent(c), fields, ctx, reserved);
    ctx.fieldPath = saved;
  }
  ValidateComponent(cls, c, ctx);
}

static void LoadComponentFields(const CompiledComponent& cc, Component* c, LoadContext& ctx) {
  // Both keys were already handled by Compile and are not fields of the class.
  LoadFieldsOf(cc.cls, c, *cc.fields, ctx, {"type", "enabled"});
}

namespace {
// The contexts of instantiation, one per depth of nesting, kept between
// calls so that their paths and lists keep their room: a level rebuild loads
// thousands of fields, and a fresh context grew every string again.
class PooledContext {
 public:
  PooledContext() {
    // The pool holds pointers so that growing it does not move the contexts that outer levels are
    // still using.
    if (t_depth == t_pool.size()) t_pool.push_back(std::make_unique<LoadContext>());
    // Contexts are taken and given back like a stack, which scoped use ensures. An instance nested
    // inside an instantiated template takes slot 1 while the outer call holds slot 0.
    _ctx = t_pool[t_depth++].get();
    // Reset on taking, not on giving back, so whatever a failed load left behind does not reach
    // the next user.
    _ctx->Reset();
  }
  ~PooledContext() { --t_depth; }
  PooledContext(const PooledContext&) = delete;
  PooledContext& operator=(const PooledContext&) = delete;
  LoadContext& operator*() const { return *_ctx; }
  LoadContext* operator->() const { return _ctx; }

 private:
  LoadContext* _ctx;
  static thread_local std::vector<std::unique_ptr<LoadContext>> t_pool;
  static thread_local size_t t_depth;
};
thread_local std::vector<std::unique_ptr<LoadContext>> PooledContext::t_pool;
thread_local size_t PooledContext::t_depth = 0;
}  // namespace

// Creates the object of one node with everything below it, and leaves its references in `ctx` for
// the caller to resolve. When it throws it has already destroyed what it made, so callers clean up
// only after it has returned.
GameObject* TemplateBuilder::Build(Scene& scene, const CompiledNode& node, Transform* parent, LoadContext& ctx) {
  GameObject* go;
  if (node.nested) {
    // The nested file gets a context of its own: its errors must name that file, and its reference
    // paths are relative to its own root.
    PooledContext inner;
    inner->file = node.nested->file();
    go = Build(scene, node.nested->root(), parent, *inner);
    try {
      // Resolved before the outer node renames the root or adds children, so the nested file's
      // paths are looked up in the tree that file describes.
      ResolveInTree(*inner, go);
    } catch (...) {
      scene.DestroyImmediate(go);
      throw;
    }
  } else {
    go = scene.CreateObjectUnderConstruction(node.name, parent);
  }
  // On any error the partial tree goes; nothing of it has woken up.
  try {
    std::string savedObject = ctx.objectPath;
    ctx.objectPath = node.path;
    if (node.nested) {
      if (node.hasName) go->SetName(node.name);
      if (node.hasTag) go->SetTag(node.tag);
      if (node.hasLayer) go->SetLayer(node.layer);
      if (node.hasActive) go->SetActive(node.active);
      ApplyPose(node, go, true);
      for (const CompiledComponent& o : node.overrides) {
        Component* target = nullptr;
        // Takes the first component of the class or of one derived from it. With two of the same
        // class, only the first can be overridden.
        for (size_t i = 0; i < go->componentCount() && !target; ++i)
          if (o.cls->fromComponent(go->componentAt(i))) target = go->componentAt(i);
        if (!target) ctx.Fail("the instance of \"" + node.nested->name() + "\" has no " + o.cls->name + " to override");
        // Loaded over what the template's file set. The outer context is passed, so a reference
        // given in an override is resolved within the outer file's tree.
        LoadFieldsOf(o.cls, target, *o.fields, ctx);
      }
    } else {
      if (node.hasTag) go->SetTag(node.tag);
      go->SetLayer(node.layer);
      go->SetActive(node.active);
      ApplyPose(node, go, false);
      go->ReserveComponents(go->componentCount() + node.components.size());
      for (const CompiledComponent& cc : node.components) {
        Component* c = go->AddComponentInternal(cc.cls->createComponent(), cc.cls->hooks);
        c->SetEnabled(cc.enabled);
        LoadComponentFields(cc, c, ctx);
      }
    }
    // Put back before the children are built; each child sets and restores the path in the same
    // way.
    ctx.objectPath = savedObject;
    if (!node.children.empty())
      go->transform()->ReserveChildren(go->transform()->children().size() + node.children.size());
    // For an instance these are added after the children its template already made.
    for (const CompiledNode& child : node.children) Build(scene, child, go->transform(), ctx);
  } catch (...) {
    scene.DestroyImmediate(go);
    throw;
  }
  return go;
}

// Connects what loading has put off: first object and component references, then event calls, each
// looked up through `find`. Call it once all objects the paths can name exist. Success empties
// both lists, so that the context can go on without connecting anything twice.
void TemplateBuilder::ResolveAgainst(LoadContext& ctx, const std::function<GameObject*(const std::string&)>& find) {
  // refCount, not the size of the list, says how many entries are in use; the rest are kept for
  // their room.
  for (size_t i = 0; i < ctx.refCount; ++i) {
    const PendingRef& r = ctx.refs[i];
    GameObject* target = find(r.path);
    if (!target) throw DataError(ctx.file, r.objectPath, r.fieldPath, "no object at path \"" + r.path + "\"");
    // refSet fails when the object exists but lacks the component the field asks for.
    if (!r.type->refSet(r.field, target))
      throw DataError(ctx.file, r.objectPath, r.fieldPath,
                      "object \"" + r.path + "\" has no " + r.type->name + " component");
  }
  for (const PendingCall& c : ctx.calls) {
    // A call without a target means the path ".", which ResolveInTree takes as the root.
    std::string path = c.call.value("target", std::string("."));
    GameObject* target = find(path);
    if (!target) throw DataError(ctx.file, c.objectPath, c.fieldPath, "no object at path \"" + path + "\"");
    std::string compName = c.call["component"].is_string() ? c.call["component"].get<std::string>() : "";
    std::string methodName = c.call["method"].is_string() ? c.call["method"].get<std::string>() : "";
    const ClassInfo* cls = ClassRegistry::Find(compName);
    if (!cls || cls->kind != ClassInfo::Kind::Component)
      throw DataError(ctx.file, c.objectPath, c.fieldPath, "unknown component type \"" + compName + "\"");
    Component* comp = nullptr;
    for (size_t i = 0; i < target->componentCount() && !comp; ++i)
      if (cls->fromComponent(target->componentAt(i))) comp = target->componentAt(i);
    if (!comp)
      throw DataError(ctx.file, c.objectPath, c.fieldPath, "object \"" + path + "\" has no " + compName + " component");
    const MethodInfo* m = cls->FindMethod(methodName);
    if (!m)
      throw DataError(ctx.file, c.objectPath, c.fieldPath,
                      compName + " has no bindable operation \"" + methodName + "\"");
    const Json* arg = c.call.contains("arg") ? &c.call["arg"] : nullptr;
    bool argOk = true;
    // The argument is checked now, so that a wrong one is reported with its place in the file.
    // Custom stands for a method without an argument, and kinds not listed are refused.
    switch (m->argKind) {
      case TypeKind::Custom: argOk = arg == nullptr; break;
      case TypeKind::Bool: argOk = arg && arg->is_boolean(); break;
      case TypeKind::Int: {
        int n = 0;
        argOk = arg && arg->is_number_integer() && JsonToInt(*arg, n);
        break;
      }
      case TypeKind::Float: {
        // JSON numbers are doubles: 1e39 is finite as a double but beyond the largest float, about
        // 3.4e38, so it is refused.
        argOk = arg && arg->is_number() && std::isfinite(arg->get<double>()) &&
                std::fabs(arg->get<double>()) <= std::numeric_limits<float>::max();
        break;
      }
      case TypeKind::String: argOk = arg && arg->is_string(); break;
      default: argOk = false;
    }
    if (!argOk)
      throw DataError(ctx.file, c.objectPath, c.fieldPath,
                      "\"" + methodName + "\" takes " +
                          (m->argKind == TypeKind::Custom ? std::string("no \"arg\"")
                                                          : "an \"arg\" of type " + detail::Builtin(m->argKind)->name));
    c.list->AddPersistent(comp, cls, m, arg);
  }
  ctx.refCount = 0;
  ctx.calls.clear();
}

// Paths start below the root: "a/b" is a descendant, and "." is the root itself.
void TemplateBuilder::ResolveInTree(LoadContext& ctx, GameObject* root) {
  ResolveAgainst(ctx, [root](const std::string& path) -> GameObject* {
    if (path == ".") return root;
    return root->FindChild(path);
  });
}

// ---- loading and instantiating ---------------------------------------------
static Scene& BuildScene(std::unique_ptr<Scene>& fallback) {
  if (Scene* s = Scene::Current()) return *s;
  fallback = std::make_unique<Scene>("Validation");
  return *fallback;
}

std::unique_ptr<Template> CompileTemplate(const std::string& name, const std::string& file, const Json& json) {
  auto t = std::make_unique<Template>(name, file);
  // The template keeps its own copy and is compiled from that copy, because the nodes point into
  // it; pointers into the caller's `json` could dangle.
  t->_json = std::make_unique<Json>(json);
  auto root = std::make_unique<CompiledNode>();
  Compiling().insert(name);
  try {
    TemplateBuilder::Compile(*t->_json, *root, "", file);
  } catch (...) {
    // The name must go on failure too, or a later attempt to compile this template would be
    // refused as containing itself.
    Compiling().erase(name);
    throw;
  }
  Compiling().erase(name);
  t->_root = std::move(root);
  return t;
}

// Every component's check through its resolved references
// (Component::ValidateLinks), depth first; the first failure throws.
static void ValidateLinksInTree(const std::string& file, const GameObject* go, const std::string& parentPath) {
  const std::string path = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
  for (size_t i = 0; i < go->componentCount(); ++i) {
    std::string field, problem;
    if (!go->componentAt(i)->ValidateLinks(field, problem)) throw DataError(file, path, field, problem);
  }
  const Transform* t = go->transform();
  for (int i = 0; i < t->childCount(); ++i) ValidateLinksInTree(file, t->GetChild(i)->gameObject(), path);
}

// Builds once without waking anything, to find every error at load time.
void ValidateTemplate(const Template& t) {
  std::unique_ptr<Scene> fallback;
  Scene& scene = BuildScene(fallback);
  LoadContext ctx;
  ctx.file = t.file();
  GameObject* go = TemplateBuilder::Build(scene, t.root(), nullptr, ctx);
  try {
    TemplateBuilder::ResolveInTree(ctx, go);
    // Links can be checked only after ResolveInTree, as this check looks through the references it
    // has set.
    ValidateLinksInTree(t.file(), go, "");
  } catch (...) {
    scene.DestroyImmediate(go);
    throw;
  }
  scene.DestroyImmediate(go);
}

// `pos` and `rot` come as a pair: both null, or both set.
static GameObject* InstantiateImpl(const TemplateRef& t, Transform* parent, const Vec3* pos, const Quat* rot) {
  if (!t) throw DataError("Instantiate was given an empty template");
  Scene* scene = Scene::Current();
  if (!scene) throw DataError("Instantiate needs a scene");
  PooledContext ctx;
  ctx->file = t.get()->file();
  GameObject* go = TemplateBuilder::Build(*scene, t.get()->root(), parent, *ctx);
  try {
    TemplateBuilder::ResolveInTree(*ctx, go);
  } catch (...) {
    scene->DestroyImmediate(go);
    throw;
  }
  // Placed before FinishConstruction, so that components waking up there find the object at its
  // final pose and not at the template's.
  if (pos) go->transform()->SetPositionAndRotation(*pos, *rot);
  scene->FinishConstruction(go);
  return go;
}

GameObject* Instantiate(const TemplateRef& t, Transform* parent) {
  return InstantiateImpl(t, parent, nullptr, nullptr);
}

GameObject* Instantiate(const TemplateRef& t, const Vec3& position, const Quat& rotation, Transform* parent) {
  return InstantiateImpl(t, parent, &position, &rotation);
}

// Compiles every object before creating the first, so a malformed file leaves the scene as it was.
static void LoadSceneJson(Scene& scene, const Json& j, const std::string& file) {
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    throw DataError(file, "", "objects", "a scene file is an object with a list \"objects\"");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "objects") throw DataError(file, "", it.key(), "unknown scene property");
  std::vector<CompiledNode> nodes(j["objects"].size());
  size_t objects = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    TemplateBuilder::Compile(j["objects"][i], nodes[i], "", file);
    // The limit holds for the whole scene: the counts of all root objects are added up.
    objects += nodes[i].objectCount;
    CheckObjectCount(objects, file, nodes[i].path);
  }
  LoadContext ctx;
  ctx.file = file;
  std::vector<GameObject*> roots;
  try {
    for (const CompiledNode& n : nodes) roots.push_back(TemplateBuilder::Build(scene, n, nullptr, ctx));
    // Resolved once, after all roots are built and against the whole scene, so an object may refer
    // to one that comes later in the file.
    TemplateBuilder::ResolveAgainst(ctx, [&scene](const std::string& path) { return scene.Find(path); });
  } catch (...) {
    // Only finished roots are listed; one that failed inside Build has already been destroyed
    // there.
    for (GameObject* g : roots) scene.DestroyImmediate(g);
    throw;
  }
  // Every object exists (and is findable) before the first Awake, as scene
  // components expect.
  scene.FinishConstruction(roots);
}

void LoadSceneFile(Scene& scene, const std::string& name) {
  std::string rel = "scenes/" + name + ".json";
  Json j;
  Assets::ReadJson(rel, j);
  // Messages carry the location Assets found for the file, not the name that was asked for.
  LoadSceneJson(scene, j, Assets::Find(rel));
}

void LoadSceneText(Scene& scene, const std::string& text, const std::string& label) {
  Json j;
  try {
    j = ParseJson(text);
  } catch (const JsonParseError& e) {
    // Turned into DataError, so that bad syntax and bad content reach the caller as the same type,
    // both under `label`.
    throw DataError(label, "", "", std::string("malformed JSON: ") + e.what());
  }
  LoadSceneJson(scene, j, label);
}

}  // namespace Engine
