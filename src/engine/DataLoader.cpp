/*
 * Turns parsed JSON into typed C++ fields and back, guided by type descriptors. LoadFields matches
 * JSON keys to a class's reflected fields and calls LoadValue for each, which recurses through
 * structs and lists. A LoadContext travels along: it carries the file, object and field path for
 * error messages and collects the object references and event calls that can only be bound later.
 * Problems with the data end in a DataError, so loading stops at the first one. The class
 * registry, the layer names and the runtime part of event lists also live here; the first two are
 * state shared by the whole process.
 */
#include "engine/DataLoader.h"

#include <cxxabi.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <unordered_map>

#include "engine/Assets.h"
#include "engine/EventList.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/ScratchVector.h"
#include "engine/Template.h"
#include "engine/Transform.h"

namespace Engine {

// ---- errors ----------------------------------------------------------------
static std::string ComposeMessage(const std::string& file, const std::string& objectPath, const std::string& field,
                                  const std::string& problem) {
  // Empty parts are left out. With all of them the text reads like: a.json: object 'Root/Gun':
  // field '_speed': expected a number, got a string.
  std::string m = file.empty() ? std::string("designer data") : file;
  if (!objectPath.empty()) m += ": object '" + objectPath + "'";
  if (!field.empty()) m += ": field '" + field + "'";
  return m + ": " + problem;
}

// The base class is built first, so the message is composed from the parameters before the members
// move them away.
DataError::DataError(std::string file, std::string objectPath, std::string field, std::string problem)
    : std::runtime_error(ComposeMessage(file, objectPath, field, problem)), _file(std::move(file)),
      _objectPath(std::move(objectPath)), _field(std::move(field)), _problem(std::move(problem)) {}

// This never returns, and callers count on that: code after a Fail call may assume the value
// passed the check.
void LoadContext::Fail(const std::string& problem) const { throw DataError(file, objectPath, fieldPath, problem); }

std::string JsonTypeName(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "an unusual value";
  }
}

// ---- names -----------------------------------------------------------------
std::string DemangledShortName(const std::type_info& t, std::string* full) {
  // __cxa_demangle allocates its result with malloc, so it is released with std::free. When
  // demangling fails, the raw type name is used, and freeing null does nothing.
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && d) ? d : t.name();
  std::free(d);
  if (full) *full = name;
  // Strip namespaces, but not inside template arguments.
  int depth = 0;
  // Start of the last part outside angle brackets. For "Engine::List<Game::Item>" the "::" at
  // index 6 sets cut to 8, the one inside the brackets is skipped at depth 1, and the result is
  // "List<Game::Item>".
  size_t cut = 0;
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    else if (name[i] == '>') --depth;
    else if (depth == 0 && name[i] == ':' && name[i + 1] == ':') cut = i + 2;
  }
  return name.substr(cut);
}

// When two names share a value the first one listed is returned. The pointer refers to the string
// stored in this EnumInfo, so it must not outlive it.
const char* EnumInfo::NameOf(int value) const {
  for (const auto& [n, v] : values)
    if (v == value) return n.c_str();
  return nullptr;
}

// The match is exact, including case, and `out` is left untouched when it fails.
bool EnumInfo::Parse(const std::string& text, int& out) const {
  for (const auto& [n, v] : values)
    if (n == text) {
      out = v;
      return true;
    }
  return false;
}

// ---- class registry --------------------------------------------------------
namespace {
// byName holds each class under its short and its full name, and a null there marks a short name
// that two classes share. byType decides whether a class is already known, and `all` keeps the
// order of registration. The pointers are not owned.
struct Registry {
  std::unordered_map<std::string, const ClassInfo*> byName;
  std::unordered_map<std::type_index, const ClassInfo*> byType;
  std::vector<const ClassInfo*> all;
};
Registry& Reg() {
  // Built on the first call, so classes can register during static initialisation, whatever order
  // the source files are initialised in.
  static Registry r;
  return r;
}
}  // namespace

void ClassRegistry::Add(ClassInfo* info) {
  Registry& r = Reg();
  // The type is the identity of a class: registering it again changes nothing, so repeated calls
  // are harmless.
  if (r.byType.count(info->type)) return;
  r.byType[info->type] = info;
  r.all.push_back(info);
  auto it = r.byName.find(info->name);
  if (it != r.byName.end() && it->second != info) {
    // Two classes with one short name: designer data must use the full name.
    Log::Warning("Two reflected classes are named '" + info->name + "' (" + it->second->fullName + ", " +
                 info->fullName + "); designer data must name them in full");
    r.byName[info->name] = nullptr;
  } else {
    r.byName[info->name] = info;
  }
  r.byName[info->fullName] = info;
}

// Returns null for an unknown name and also for an entry that Add blanked because the short name
// was ambiguous.
const ClassInfo* ClassRegistry::Find(const std::string& name) {
  auto& m = Reg().byName;
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::Find(std::type_index type) {
  auto& m = Reg().byType;
  auto it = m.find(type);
  return it == m.end() ? nullptr : it->second;
}

// Returns a copy in registration order, so a caller's loop is not disturbed by classes registered
// meanwhile.
std::vector<const ClassInfo*> ClassRegistry::All() { return Reg().all; }

void detail::RegisterBuilt(ClassInfo* info) {
  // Records are reflected without a name lookup; only components and assets
  // are named in designer data.
  if (info->kind != ClassInfo::Kind::Struct) ClassRegistry::Add(info);
}

GameObject* detail::ObjectOf(Component* c) { return c->gameObject(); }
Transform* detail::TransformOf(GameObject* go) { return go->transform(); }
// Accepts either a scene object or a component and gives the scene object behind it; null, or any
// other kind of object, gives null.
GameObject* detail::GameObjectOfObject(Object* o) {
  if (auto* g = dynamic_cast<GameObject*>(o)) return g;
  if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
  return nullptr;
}

// The first match wins here, while FindMethod searches from the end. The result points into
// `fields`, so it is only good while that list is not changed.
const FieldInfo* ClassInfo::FindField(const std::string& field) const {
  for (const FieldInfo& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const MethodInfo* ClassInfo::FindMethod(const std::string& method) const {
  // Later entries (the derived class) hide base ones of the same name.
  for (auto it = methods.rbegin(); it != methods.rend(); ++it)
    if (it->name == method) return &*it;
  return nullptr;
}

// A class counts as its own kind. The walk ends at the root, whose base is null, so asking about a
// null class gives false.
bool ClassInfo::IsA(const ClassInfo* other) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == other) return true;
  return false;
}

// ---- method arguments ------------------------------------------------------
bool JsonArgBool(const Json* a) { return a && a->is_boolean() && a->get<bool>(); }
// Method arguments never raise an error: a missing, fractional or out-of-range value becomes 0. So
// 2.0 gives 2, while 2.5 gives 0.
int JsonArgInt(const Json* a) {
  int n = 0;
  return a && JsonToInt(*a, n) ? n : 0;
}
float JsonArgFloat(const Json* a) {
  if (!a || !a->is_number()) return 0.0f;
  const double d = a->get<double>();
  // The range is checked before the cast, because converting a double that a float cannot hold is
  // undefined. An argument of 1e39 therefore gives 0.
  return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())
             ? static_cast<float>(d)
             : 0.0f;
}

// Succeeds only for a whole number that fits an int, and leaves `out` alone otherwise. 2147483648
// is refused, -2147483648 is accepted.
bool JsonToInt(const Json& v, int& out) {
  // Unsigned has to be tested first: the JSON library's is_number_integer is true for unsigned
  // values too, and a huge one read as int64_t could turn negative and pass the range check.
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
  } else if (v.is_number_integer()) {
    const int64_t n = v.get<int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
  } else if (v.is_number_float()) {
    // 3.0 is an integer; 3.5, 1e300 and infinity are not.
    const double d = v.get<double>();
    // Written as a negated range so that NaN, for which both comparisons are false, is refused as
    // well. The range must hold before the cast below, which is undefined for values outside it.
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) || d != std::floor(d))
      return false;
    out = static_cast<int>(d);
    return true;
  } else {
    return false;
  }
  out = v.get<int>();
  return true;
}
std::string JsonArgString(const Json* a) { return a && a->is_string() ? a->get<std::string>() : std::string(); }

// ---- built-in types --------------------------------------------------------
const TypeDesc* detail::Builtin(TypeKind kind) {
  // Built once and constant afterwards, so the returned addresses stay valid and can be kept.
  // Kinds that need more description, such as enums, structs, lists and object or resource
  // references, are not in the table, and asking for one makes at() throw.
  static const auto table = [] {
    std::map<TypeKind, TypeDesc> t;
    auto add = [&](TypeKind k, const char* name, size_t size) {
      TypeDesc d;
      d.kind = k;
      d.name = name;
      d.size = size;
      t[k] = d;
    };
    add(TypeKind::Bool, "bool", sizeof(bool));
    add(TypeKind::Int, "int", sizeof(int));
    add(TypeKind::Float, "float", sizeof(float));
    add(TypeKind::Double, "double", sizeof(double));
    add(TypeKind::String, "string", sizeof(std::string));
    add(TypeKind::Vec2, "vector2", sizeof(Vec2));
    add(TypeKind::Vec3, "vector3", sizeof(Vec3));
    add(TypeKind::Vec4, "vector4", sizeof(Vec4));
    add(TypeKind::IVec3, "int vector3", sizeof(IVec3));
    add(TypeKind::Quat, "rotation", sizeof(Quat));
    add(TypeKind::Color, "colour", sizeof(Color));
    add(TypeKind::TemplateRef, "template", sizeof(TemplateRef));
    add(TypeKind::EventList, "event list", sizeof(EventList));
    add(TypeKind::LayerMask, "layer mask", sizeof(LayerMask));
    return t;
  }();
  return &table.at(kind);
}
const TypeDesc* detail::TemplateRefType() { return Builtin(TypeKind::TemplateRef); }
const TypeDesc* detail::EventListType() { return Builtin(TypeKind::EventList); }
const TypeDesc* detail::LayerMaskType() { return Builtin(TypeKind::LayerMask); }

// ---- loading ---------------------------------------------------------------
namespace {

// Each JSON number bound for a float field, a vector component or a colour channel in a list
// passes through here, so they share one range check.
float Number(const Json& v, LoadContext& ctx, const char* what) {
  if (!v.is_number()) ctx.Fail(std::string("expected ") + what + ", got " + JsonTypeName(v));
  const double d = v.get<double>();
  // 1e39 would turn into an infinite float, 1e400 is parsed as infinity.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    ctx.Fail(std::string("expected ") + what + ", got " + v.dump() + " (out of range)");
  return static_cast<float>(d);
}

// Writes N floats in a row starting at `out`. Callers pass the address of a vector's x, which
// relies on the components lying next to each other in memory. If a later number is bad, the
// earlier ones have already been written.
template <int N> void Floats(const Json& v, float* out, LoadContext& ctx, const char* what) {
  if (!v.is_array() || v.size() != N)
    ctx.Fail(std::string("expected ") + what + " (a list of " + std::to_string(N) + " numbers), got " +
             JsonTypeName(v));
  for (int i = 0; i < N; ++i) out[i] = Number(v[static_cast<size_t>(i)], ctx, "a number");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Color ParseColor(const Json& v, LoadContext& ctx) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    // Seven characters are '#' and three pairs of digits, nine are '#' and four pairs.
    if (s.size() == 7 || s.size() == 9) {
      if (s[0] == '#') {
        // Alpha starts at 1 and keeps that value for the short form, where the loop runs only (7 -
        // 1) / 2 = 3 times. "#FF8000" gives red 255/255 = 1, green 128/255 = about 0.502, blue 0
        // and alpha 1.
        float ch[4] = {1, 1, 1, 1};
        bool ok = true;
        for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
          int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
          // A bad digit only clears the flag, so the error below can quote the whole string.
          if (hi < 0 || lo < 0) ok = false;
          else ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (ok) return {ch[0], ch[1], ch[2], ch[3]};
      }
    }
    ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4))
    ctx.Fail("expected a colour ([r, g, b], [r, g, b, a] or \"#RRGGBB\"), got " + JsonTypeName(v));
  Color c;
  // Channels given as a list are not clamped, so values above 1 are kept; only the limits of a
  // float apply.
  c.r = Number(v[0], ctx, "a number");
  c.g = Number(v[1], ctx, "a number");
  c.b = Number(v[2], ctx, "a number");
  c.a = v.size() == 4 ? Number(v[3], ctx, "a number") : 1.0f;
  return c;
}

// An empty reference where the component needs one.
[[noreturn]] void FailEmpty(const LoadContext& ctx, const std::string& what) {
  ctx.Fail("this reference may not be empty: it needs " + what);
}

}  // namespace

// `target` must point to a live value of exactly the C++ type that `type` describes, since it is
// cast without a check. When a nested value fails, the parts before it have already been written,
// so a caller that needs all or nothing must load into a fresh object.
void LoadValue(const TypeDesc* type, const Json& v, void* target, LoadContext& ctx) {
  switch (type->kind) {
    case TypeKind::Bool:
      if (!v.is_boolean()) ctx.Fail("expected true or false, got " + JsonTypeName(v));
      *static_cast<bool*>(target) = v.get<bool>();
      return;
    case TypeKind::Int: {
      int n = 0;
      if (JsonToInt(v, n)) {
        *static_cast<int*>(target) = n;
        return;
      }
      // Numbers such as 3.5 or 3000000000 get this message with the value quoted; anything that is
      // not a number gets the next one. 3.0 was already accepted above.
      if (v.is_number()) ctx.Fail("expected an integer from -2147483648 to 2147483647, got " + v.dump());
      ctx.Fail("expected an integer, got " + JsonTypeName(v));
    }
    case TypeKind::Float: *static_cast<float*>(target) = Number(v, ctx, "a number"); return;
    case TypeKind::Double:
      if (!v.is_number()) ctx.Fail("expected a number, got " + JsonTypeName(v));
      if (!std::isfinite(v.get<double>())) ctx.Fail("expected a finite number, got " + v.dump());
      *static_cast<double*>(target) = v.get<double>();
      return;
    case TypeKind::String:
      if (!v.is_string()) ctx.Fail("expected a string, got " + JsonTypeName(v));
      *static_cast<std::string*>(target) = v.get_ref<const std::string&>();
      return;
    case TypeKind::Vec2: Floats<2>(v, &static_cast<Vec2*>(target)->x, ctx, "a vector2"); return;
    case TypeKind::Vec3: Floats<3>(v, &static_cast<Vec3*>(target)->x, ctx, "a vector3"); return;
    case TypeKind::Vec4: Floats<4>(v, &static_cast<Vec4*>(target)->x, ctx, "a vector4"); return;
    case TypeKind::IVec3: {
      if (!v.is_array() || v.size() != 3) ctx.Fail("expected three integers, got " + JsonTypeName(v));
      auto* iv = static_cast<IVec3*>(target);
      for (int i = 0; i < 3; ++i) {
        if (!JsonToInt(v[static_cast<size_t>(i)], (*iv)[i])) ctx.Fail("expected three integers");
      }
      return;
    }
    case TypeKind::Quat: {
      Vec3 e;
      // Designers write angles, but the field stores a quaternion; SaveValue converts back with
      // ToEuler.
      Floats<3>(v, &e.x, ctx, "a rotation in degrees [x, y, z]");
      *static_cast<Quat*>(target) = Euler(e);
      return;
    }
    case TypeKind::Color: *static_cast<Color*>(target) = ParseColor(v, ctx); return;
    // The value is written through an int pointer, and SaveValue reads it the same way, so a
    // reflected enum must be stored as an int. Unlike an integer field, this refuses 1.0, because
    // only JSON integers are taken as numbers.
    case TypeKind::Enum: {
      int value = 0;
      if (v.is_string()) {
        if (!type->enumInfo->Parse(v.get_ref<const std::string&>(), value)) {
          std::string names;
          for (const auto& [n, x] : type->enumInfo->values) names += (names.empty() ? "" : ", ") + n;
          ctx.Fail("\"" + v.get<std::string>() + "\" is not a " + type->name + " (one of: " + names + ")");
        }
      } else if (v.is_number_integer()) {
        // A number must name a value too: code switches over the values and
        // indexes tables by them.
        if (!JsonToInt(v, value) || !type->enumInfo->NameOf(value))
          ctx.Fail(v.dump() + " is not a " + type->name + " value");
      } else {
        ctx.Fail("expected a " + type->name + " name or number, got " + JsonTypeName(v));
      }
      *static_cast<int*>(target) = value;
      return;
    }
    case TypeKind::Struct: {
      if (!v.is_object()) ctx.Fail("expected an object (" + type->name + "), got " + JsonTypeName(v));
      LoadFields(type->structInfo, target, v, ctx);
      return;
    }
    case TypeKind::Array: {
      if (!v.is_array()) ctx.Fail("expected a list (" + type->name + "), got " + JsonTypeName(v));
      // The list gets its final length before any element is loaded. Elements that are object
      // references or event lists have their addresses recorded for later binding, and a resize
      // after that could move them and leave those addresses dangling.
      type->arrayResize(target, v.size());
      // The path grows and shrinks in place: loading allocates no name.
      const size_t base = ctx.fieldPath.size();
      for (size_t i = 0; i < v.size(); ++i) {
        // Large enough for any index: a 64-bit size_t has at most 20 digits, and the brackets and
        // the terminator make 23.
        char index[24];
        std::snprintf(index, sizeof index, "[%zu]", i);
        // Cutting back to the list's own path drops the previous index, so "_guns[0]" becomes
        // "_guns[1]" and not "_guns[0][1]".
        ctx.fieldPath.resize(base);
        ctx.fieldPath += index;
        LoadValue(type->element, v[i], type->arrayAt(target, i), ctx);
      }
      ctx.fieldPath.resize(base);
      return;
    }
    case TypeKind::ObjectRef: {
      if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
        // LoadFields sets this flag from the field being loaded, so the elements of a list of
        // references follow the rule of the list's field.
        if (!ctx.refMayBeEmpty)
          FailEmpty(ctx, type->name == "GameObject" ? std::string("the path of an object")
                                                    : "the path of an object with its " + type->name);
        type->refSet(target, nullptr);
        return;
      }
      if (!v.is_string()) ctx.Fail("expected a path to an object (a string) or null, got " + JsonTypeName(v));
      if (!ctx.allowObjectRefs) ctx.Fail("an asset cannot refer to scene objects");
      // The reference is only recorded here, and `target` keeps its old value until it is
      // resolved. Until then the object that holds the field must stay at its address. The object
      // and field paths are saved so that a failure at that later point can still name its origin.
      PendingRef& ref = ctx.AddRef();
      ref.field = target;
      ref.type = type;
      ref.path = v.get_ref<const std::string&>();
      ref.objectPath = ctx.objectPath;
      ref.fieldPath = ctx.fieldPath;
      return;
    }
    case TypeKind::ResourceRef: {
      if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
        if (!ctx.refMayBeEmpty) FailEmpty(ctx, "the name of an asset (" + type->name + ")");
        type->resourceSet(target, nullptr);
        return;
      }
      if (!v.is_string()) ctx.Fail("expected the name of a " + type->name + " asset, got " + JsonTypeName(v));
      const std::string& name = v.get_ref<const std::string&>();
      Resource* r = nullptr;
      try {
        // The asset is loaded right away, which can in turn load assets it refers to. An error
        // inside it is wrapped, so the message names both this field and the real cause.
        r = Assets::GetResource(type->resourceFolder(), name);
      } catch (const DataError& e) {
        ctx.Fail("cannot load " + type->name + " \"" + name + "\": " + e.what());
      }
      // The setter refuses a resource of another class, which can happen when one folder holds
      // several types.
      if (!type->resourceSet(target, r)) ctx.Fail("asset \"" + name + "\" is not a " + type->name);
      return;
    }
    case TypeKind::TemplateRef: {
      if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) {
        if (!ctx.refMayBeEmpty) FailEmpty(ctx, "the name of a template");
        *static_cast<TemplateRef*>(target) = TemplateRef();
        return;
      }
      if (!v.is_string()) ctx.Fail("expected the name of a template, got " + JsonTypeName(v));
      const std::string& name = v.get_ref<const std::string&>();
      // Checked before the lookup, so a malformed name is reported with the naming rule and not as
      // a missing template.
      if (!Assets::IsValidName(name))
        ctx.Fail("\"" + name + "\" is not a valid template name (" + Assets::NameRule() + ")");
      const Template* t = nullptr;
      try {
        t = Assets::GetTemplate(name);
      } catch (const DataError& e) {
        // Errors inside the other template already name their own file.
        if (Assets::Exists("templates/" + name + ".json")) throw;
        // Only reached when the file does not exist, so the error is reported at the field that
        // uses the name.
        ctx.Fail("no template named \"" + name + "\"");
      }
      *static_cast<TemplateRef*>(target) = TemplateRef(t);
      return;
    }
    case TypeKind::EventList: {
      auto* list = static_cast<EventList*>(target);
      // Loading replaces the bound calls instead of adding to them, so loading twice does not
      // double them, and null or an empty list leaves none.
      list->ClearPersistent();
      if (v.is_null()) return;
      if (!v.is_array()) ctx.Fail("expected a list of calls, got " + JsonTypeName(v));
      // An empty list is allowed in an asset because it binds nothing.
      if (!ctx.allowObjectRefs && !v.empty()) ctx.Fail("an asset cannot bind calls to scene objects");
      for (size_t i = 0; i < v.size(); ++i) {
        const Json& call = v[i];
        // The path of this call is built apart from ctx.fieldPath, so the errors below throw
        // DataError directly; Fail would leave out the index.
        std::string at = ctx.fieldPath + "[" + std::to_string(i) + "]";
        if (!call.is_object() || !call.contains("component") || !call.contains("method"))
          throw DataError(ctx.file, ctx.objectPath, at,
                          "each call needs \"target\" (path), \"component\" and \"method\"");
        if (call.contains("target") && !call["target"].is_string())
          throw DataError(ctx.file, ctx.objectPath, at, "\"target\" must be the path of an object");
        // The call is queued, not bound. The address of the event list goes with it, so the list
        // must not move before the queue is worked off.
        ctx.calls.push_back({list, call, ctx.objectPath, at});
      }
      return;
    }
    case TypeKind::LayerMask: {
      auto* mask = static_cast<LayerMask*>(target);
      // An integer is taken bit for bit: 5 is binary 101 and selects layers 0 and 2.
      if (v.is_number_integer()) {
        if (v.is_number_unsigned() ? v.get<uint64_t>() > 0xFFFFFFFFull : v.get<int64_t>() < 0)
          ctx.Fail("expected a layer mask from 0 to 4294967295, got " + v.dump());
        mask->value = v.get<uint32_t>();
        return;
      }
      if (!v.is_array()) ctx.Fail("expected a list of layer names or an integer, got " + JsonTypeName(v));
      mask->value = 0;
      for (const Json& n : v) {
        if (!n.is_string()) ctx.Fail("expected layer names");
        int layer = Layers::NameToLayer(n.get_ref<const std::string&>());
        if (layer < 0) ctx.Fail("no layer named \"" + n.get<std::string>() + "\"");
        // Each name adds one bit, so layers 0 and 3 give 1 + 8 = 9, and naming a layer twice
        // changes nothing.
        mask->value |= 1u << layer;
      }
      return;
    }
    case TypeKind::Custom:
      // The hook is optional, and a type without one gives a data error naming the field.
      if (!type->customLoad) ctx.Fail("this field cannot be loaded");
      type->customLoad(target, v, ctx);
      return;
  }
}

// Walks the keys in the JSON, not the fields of the class, so a field missing from the data keeps
// the value it had. A key without a field is an error, which catches misspellings. `reserved`
// lists keys that the caller handles itself.
void LoadFields(const ClassInfo* cls, void* object, const Json& members, LoadContext& ctx,
                std::initializer_list<const char*> reserved) {
  // The path grows and shrinks in place: loading allocates no name once it
  // has grown to its longest.
  const size_t base = ctx.fieldPath.size();
  for (auto it = members.begin(); it != members.end(); ++it) {
    const std::string& key = it.key();
    if (std::find_if(reserved.begin(), reserved.end(), [&](const char* r) { return key == r; }) != reserved.end())
      continue;
    const FieldInfo* f = cls->FindField(key);
    // The path is extended before the field is checked, so an unknown key also appears in its own
    // error. Inside "_stats" the key "speed" gives "_stats.speed"; at the top level there is no
    // leading dot.
    ctx.fieldPath.resize(base);
    if (base) ctx.fieldPath += '.';
    ctx.fieldPath += key;
    if (!f) ctx.Fail(cls->name + " has no designer field '" + key + "'");
    // A nested struct sets this flag for its own fields, so the outer value is put back after each
    // one. Otherwise the next element of a list would be judged by the rule of the last nested
    // field.
    const bool outer = ctx.refMayBeEmpty;
    ctx.refMayBeEmpty = f->mayBeEmpty;
    LoadValue(f->type, it.value(), f->access(object), ctx);
    ctx.refMayBeEmpty = outer;
  }
  ctx.fieldPath.resize(base);
}

// ---- saving ----------------------------------------------------------------
namespace {
// A float as the double with the same shortest decimal form, so that 155.1f
// is written as 155.1 rather than 155.10000610351562; reading it back gives
// the same float.
double ShortestDouble(float f) {
  // Infinity and NaN have no shortest decimal form, so they pass through as they are.
  if (!std::isfinite(f)) return static_cast<double>(f);
  char buf[64];
#if defined(__cpp_lib_to_chars)
  // to_chars writes no terminator, so one byte is held back for the zero that strtod needs.
  auto res = std::to_chars(buf, buf + sizeof(buf) - 1, f);
  *res.ptr = '\0';
#else
  // The browser toolchain's library has no floating-point to_chars: the
  // fewest significant digits that read back as the same float (9 always do).
  for (int digits = 1; digits <= 9; ++digits) {
    // For 155.1f the tries are 2e+02, 1.6e+02, 155 and 155.1; the fourth reads back as the same
    // float and ends the loop.
    std::snprintf(buf, sizeof(buf), "%.*g", digits, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
#endif
  return std::strtod(buf, nullptr);
}
}  // namespace

// Writes forms that LoadValue reads: enums and layer masks as integers, rotations as angles. `p`
// must point to a value of the type `t` describes.
Json SaveValue(const TypeDesc* t, const void* p) {
  switch (t->kind) {
    case TypeKind::Bool: return *static_cast<const bool*>(p);
    case TypeKind::Int: return *static_cast<const int*>(p);
    case TypeKind::Float: return ShortestDouble(*static_cast<const float*>(p));
    case TypeKind::Double: return *static_cast<const double*>(p);
    case TypeKind::String: return *static_cast<const std::string*>(p);
    case TypeKind::Vec2: {
      auto v = *static_cast<const Vec2*>(p);
      return Json::array({v.x, v.y});
    }
    case TypeKind::Vec3: {
      auto v = *static_cast<const Vec3*>(p);
      return Json::array({v.x, v.y, v.z});
    }
    case TypeKind::Vec4: {
      auto v = *static_cast<const Vec4*>(p);
      return Json::array({v.x, v.y, v.z, v.w});
    }
    case TypeKind::IVec3: {
      auto v = *static_cast<const IVec3*>(p);
      return Json::array({v.x, v.y, v.z});
    }
    case TypeKind::Quat: {
      Vec3 e = ToEuler(*static_cast<const Quat*>(p));
      return Json::array({e.x, e.y, e.z});
    }
    case TypeKind::Color: {
      auto c = *static_cast<const Color*>(p);
      return Json::array({c.r, c.g, c.b, c.a});
    }
    case TypeKind::Enum: return *static_cast<const int*>(p);
    case TypeKind::Struct: return SaveFields(t->structInfo, p);
    case TypeKind::Array: {
      Json a = Json::array();
      // The element accessor takes a non-const pointer, but the list is only read here.
      void* vec = const_cast<void*>(p);
      for (size_t i = 0, n = t->arraySize(p); i < n; ++i) a.push_back(SaveValue(t->element, t->arrayAt(vec, i)));
      return a;
    }
    case TypeKind::LayerMask: return static_cast<const LayerMask*>(p)->value;
    // Event lists and custom types end up here too. Null loads again as an empty event list, but a
    // reference field that may not be empty refuses it.
    default: return nullptr;  // references are not saved
  }
}

// Every reflected field is written, including those still at their defaults, so the result is a
// full snapshot apart from the kinds saved as null.
Json SaveFields(const ClassInfo* cls, const void* object) {
  Json out = Json::object();
  for (const FieldInfo& f : cls->fields) out[f.name] = SaveValue(f.type, f.access(const_cast<void*>(object)));
  return out;
}

// ---- layers ----------------------------------------------------------------
namespace {
// One name per bit of the 32-bit layer mask; an empty string means the layer has no name.
std::string g_layerNames[32];
bool g_layersInit = false;
// Each function that reads or sets a name calls this first. If SetName did not, a later first
// lookup would overwrite a new name for layer 0 with "Default".
void EnsureLayers() {
  if (g_layersInit) return;
  g_layersInit = true;
  g_layerNames[0] = "Default";
}
}  // namespace

// The comparison is exact, and the lowest layer wins if two have the same name. -1 means no match
// and must be checked before the result is used as a shift.
int Layers::NameToLayer(const std::string& name) {
  EnsureLayers();
  for (int i = 0; i < 32; ++i)
    if (g_layerNames[i] == name) return i;
  return -1;
}
std::string Layers::LayerToName(int layer) {
  EnsureLayers();
  // An empty result means either a layer without a name or a number outside 0 to 31.
  return layer >= 0 && layer < 32 ? g_layerNames[layer] : std::string();
}
// Unknown names are skipped silently, whereas a mask loaded from designer data fails on them.
LayerMask Layers::GetMask(const std::vector<std::string>& names) {
  LayerMask m;
  for (const auto& n : names)
    if (int l = NameToLayer(n); l >= 0) m.value |= 1u << l;
  return m;
}
void Layers::SetName(int layer, const std::string& name) {
  EnsureLayers();
  // A number outside 0 to 31 is ignored.
  if (layer >= 0 && layer < 32) g_layerNames[layer] = name;
}
void Layers::ResetNames() {
  for (auto& n : g_layerNames) n.clear();
  // Clearing the flag makes the next use put "Default" back on layer 0.
  g_layersInit = false;
}

// ---- event lists -----------------------------------------------------------
EventList::EventList() = default;
// A copied list shares the stored JSON arguments with the original, since they are held by shared
// pointer.
EventList::EventList(const EventList& o) = default;
EventList& EventList::operator=(const EventList& o) = default;
EventList::~EventList() = default;

void EventList::Invoke() const {
  // Copies: a call may change the list. Into shared buffers, which stay warm
  // across every button's list.
  ScratchVector<Persistent, EventList> persistent;
  // Persistent calls run first, then listeners in the order they were added. Because both are
  // copied, a listener removed during the call still runs this time, and one added during it waits
  // for the next Invoke.
  ScratchVector<std::pair<int, std::function<void()>>, EventList> listeners;
  persistent->assign(_persistent.begin(), _persistent.end());
  listeners->assign(_listeners.begin(), _listeners.end());
  for (const Persistent& p : *persistent) {
    // The target is looked up when its turn comes, and a call whose target is gone is skipped
    // without an error.
    Component* c = p.target.Get();
    if (!c) continue;
    // The method takes an untyped pointer, so the component must first be converted to the class
    // that declares it; a null result skips the call.
    if (void* self = p.cls->fromComponent(c)) p.method->invoke(self, p.argument.get());
  }
  for (const auto& [id, f] : *listeners) f();
}

// Ids count upwards and are not reused after a removal, so an old id cannot remove a newer
// listener.
int EventList::AddListener(std::function<void()> listener) {
  int id = _nextId++;
  _listeners.emplace_back(id, std::move(listener));
  return id;
}

// An unknown id removes nothing, and the remaining listeners keep their order.
void EventList::RemoveListener(int id) {
  _listeners.erase(std::remove_if(_listeners.begin(), _listeners.end(), [id](const auto& p) { return p.first == id; }),
                   _listeners.end());
}

// Calls bound with AddPersistent stay in place.
void EventList::RemoveAllListeners() { _listeners.clear(); }

// The argument is copied, so the caller's JSON need not live on; without one a null is stored and
// passed to the method. `cls` and `method` are kept as plain pointers that Invoke uses unchecked,
// so they must be non-null and outlive the list.
void EventList::AddPersistent(Component* target, const ClassInfo* cls, const MethodInfo* method, const Json* argument) {
  Persistent p{Ref<Component>(target), cls, method, argument ? std::make_shared<Json>(*argument) : nullptr};
  _persistent.push_back(std::move(p));
}

}  // namespace Engine
