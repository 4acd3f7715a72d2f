#pragma once
// Reflection of designer fields and bindable operations.
//
// A component, configuration asset or plain record lists its designer
// fields once, in a static Reflect function next to the members:
//
//   class Level : public Engine::Component {
//    public:
//     static void Reflect(Engine::ClassBuilder<Level>& b) {
//       b.Field("_playerStart", &Level::_playerStart)
//        .Field("_bossSets", &Level::_bossSets)
//        .Method("StartLevel", &Level::StartLevel);
//     }
//    ...
//   };
//   CD_REGISTER_COMPONENT(Level)   // in level.cpp
//
// The template loader, its validation and the event-list binding all read
// the same list. A derived class lists its base first with b.Base<Base>().
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resource.h"

namespace Engine {

using Json = nlohmann::json;

class Component;
class GameObject;
class Transform;
class Resource;
class ClassInfo;
class LoadContext;
class TemplateRef;
class EventList;
struct LayerMask;

enum class TypeKind {
  Bool,
  Int,
  Float,
  Double,
  String,
  Vec2,
  Vec3,
  Vec4,
  IVec3,
  Quat,
  Color,
  Enum,
  Struct,
  Array,
  ObjectRef,
  ResourceRef,
  TemplateRef,
  EventList,
  LayerMask,
  Custom
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;  // first name of a value is its canonical name
  const char* NameOf(int value) const;              // null when the value has no name
  bool Parse(const std::string& text, int& out) const;
};

// Only the members belonging to the kind are filled and the rest stay null, so test kind before
// calling through a function pointer. Descriptions are shared statics and are compared or held by
// pointer, never owned by a FieldInfo.
struct TypeDesc {
  TypeKind kind = TypeKind::Custom;
  std::string name;  // for messages: "float", "array of Transform", ...
  size_t size = 0;
  // Enum
  const EnumInfo* enumInfo = nullptr;
  // Struct
  const ClassInfo* structInfo = nullptr;
  // Array (std::vector<E>)
  const TypeDesc* element = nullptr;
  size_t (*arraySize)(const void* vec) = nullptr;
  void (*arrayResize)(void* vec, size_t n) = nullptr;
  // The returned address is good only until the next arrayResize, which may move the elements. The
  // index is not checked.
  void* (*arrayAt)(void* vec, size_t i) = nullptr;
  // ObjectRef (Ref<T>): store the object (or its T component); false when it has none.
  bool (*refSet)(void* field, GameObject* go) = nullptr;
  GameObject* (*refGet)(const void* field) = nullptr;
  // ResourceRef (T* to a loaded asset)
  const char* (*resourceFolder)() = nullptr;
  bool (*resourceSet)(void* field, Resource* r) = nullptr;
  Resource* (*resourceGet)(const void* field) = nullptr;
  // Custom
  void (*customLoad)(void* field, const Json& value, LoadContext& ctx) = nullptr;
};

// A callable kept in place, without a heap block, a virtual table or run-time
// type information: one plain function and a few bytes of trivially copyable
// captures (a member pointer, a pointer to another entry). Reflection keeps
// one per field and operation of every class; as std::function each brought
// its own type's machinery and type name, a large share of the browser
// build's download.
template <class Sig> class InplaceFn;
template <class R, class... A> class InplaceFn<R(A...)> {
 public:
  static constexpr size_t kBytes = 2 * sizeof(void(InplaceFn::*)());

  InplaceFn() = default;
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, InplaceFn> && std::is_invocable_r_v<R, const F&, A...>)
      InplaceFn(F f) {  // NOLINT(google-explicit-constructor): assigned from lambdas
    static_assert(std::is_trivially_copyable_v<F> && sizeof(F) <= kBytes && alignof(F) <= alignof(std::max_align_t),
                  "an InplaceFn holds small, trivially copyable callables only");
    ::new (static_cast<void*>(_store)) F(f);
    _call = [](const void* store, A... args) -> R {
      return (*static_cast<const F*>(store))(static_cast<A&&>(args)...);
    };
  }
  R operator()(A... args) const { return _call(_store, static_cast<A&&>(args)...); }
  explicit operator bool() const { return _call != nullptr; }

 private:
  R (*_call)(const void*, A...) = nullptr;
  alignas(std::max_align_t) unsigned char _store[kBytes] = {};
};

// A bindable operation: no argument, or one bool, int, float or string.
struct MethodInfo {
  std::string name;
  TypeKind argKind = TypeKind::Custom;  // Custom = no argument
  InplaceFn<void(void* self, const Json* arg)> invoke;
};

struct FieldInfo {
  std::string name;
  const TypeDesc* type = nullptr;
  InplaceFn<void*(void* self)> access;
  // A reference (object, asset, template, or a list of them) that designer
  // data may leave empty (null or ""); for any other reference an empty
  // value is a load error. See ClassBuilder::Field.
  bool mayBeEmpty = false;
};

// Marks a reference field that may be empty: Field("_button", &X::_button, kMayBeEmpty).
struct MayBeEmptyTag {};
inline constexpr MayBeEmptyTag kMayBeEmpty{};

class ClassInfo {
 public:
  enum class Kind { Component, Asset, Struct };

  std::string name;      // short name, as written in designer data
  std::string fullName;  // with namespaces, e.g. "Game::Level"
  Kind kind = Kind::Struct;
  // For asking about ancestry. The base's fields and methods are also copied into the lists below,
  // so a search there need not follow this pointer.
  const ClassInfo* base = nullptr;
  std::vector<FieldInfo> fields;  // base fields first
  std::vector<MethodInfo> methods;
  std::type_index type{typeid(void)};

  // Components.
  std::unique_ptr<Component> (*createComponent)() = nullptr;
  // Stays 0 for an abstract component, which has no createComponent either.
  uint8_t hooks = 0;
  void* (*fromComponent)(Component* c) = nullptr;  // c as this class, or null
  // Configuration assets.
  std::unique_ptr<Resource> (*createAsset)() = nullptr;
  void* (*fromResource)(Resource* r) = nullptr;

  const FieldInfo* FindField(const std::string& field) const;
  const MethodInfo* FindMethod(const std::string& method) const;
  bool IsA(const ClassInfo* other) const;
};

// Registry of reflected classes, by name and by C++ type.
class ClassRegistry {
 public:
  static void Add(ClassInfo* info);
  static const ClassInfo* Find(const std::string& name);
  static const ClassInfo* Find(std::type_index type);
  static std::vector<const ClassInfo*> All();
};

std::string DemangledShortName(const std::type_info& t, std::string* full = nullptr);

// Declared ahead because the three need each other: TypeOf of a record calls ClassInfoOf, which
// runs a ClassBuilder, which calls TypeOf for each field.
template <class T> class ClassBuilder;
template <class T> const ClassInfo* ClassInfoOf();
template <class M> const TypeDesc* TypeOf();

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
// Depends on a template parameter, so the static_assert that uses it fails only when that branch
// is really chosen. A plain false could reject the header itself.
template <class> inline constexpr bool kDependentFalse = false;

const TypeDesc* Builtin(TypeKind kind);
const TypeDesc* TemplateRefType();
const TypeDesc* EventListType();
const TypeDesc* LayerMaskType();
void RegisterBuilt(ClassInfo* info);
GameObject* ObjectOf(Component* c);
Transform* TransformOf(GameObject* go);
GameObject* GameObjectOfObject(Object* o);

template <class T> bool ResolveRef(void* field, GameObject* go) {
  if (!go) {
    *static_cast<Ref<T>*>(field) = Ref<T>();
    return true;
  }
  if constexpr (std::is_same_v<T, GameObject>) {
    *static_cast<Ref<T>*>(field) = Ref<T>(go);
    return true;
  } else if constexpr (std::is_same_v<T, Transform>) {
    *static_cast<Ref<T>*>(field) = Ref<T>(TransformOf(go));
    return true;
  } else {
    T* c = go->template GetComponent<T>();
    *static_cast<Ref<T>*>(field) = Ref<T>(c);
    return c != nullptr;
  }
}

template <class T> GameObject* GetRef(const void* field) {
  Object* o = static_cast<const Ref<T>*>(field)->GetObject();
  return o ? GameObjectOfObject(o) : nullptr;
}

template <class V> const TypeDesc* ArrayTypeOf() {
  using E = typename V::value_type;
  // One description per vector type, built on first use. A record must not hold a vector of its
  // own type: describing the element would re-enter the static initialisers still running, which
  // is undefined behaviour.
  static const TypeDesc desc = [] {
    TypeDesc d;
    d.kind = TypeKind::Array;
    // The element comes first because the name is built from it: a vector of vectors of
    // Ref<Transform> becomes "array of array of Transform".
    d.element = TypeOf<E>();
    d.name = "array of " + d.element->name;
    d.size = sizeof(V);
    d.arraySize = [](const void* v) { return static_cast<const V*>(v)->size(); };
    d.arrayResize = [](void* v, size_t n) { static_cast<V*>(v)->resize(n); };
    // A std::vector<bool> field does not compile here, since its elements are proxies without an
    // address of their own.
    d.arrayAt = [](void* v, size_t i) -> void* { return &(*static_cast<V*>(v))[i]; };
    return d;
  }();
  return &desc;
}

template <class R> const TypeDesc* RefTypeOf() {
  using T = typename IsRef<R>::Target;
  static const TypeDesc desc = [] {
    TypeDesc d;
    d.kind = TypeKind::ObjectRef;
    if constexpr (std::is_same_v<T, GameObject>) d.name = "GameObject";
    else if constexpr (std::is_same_v<T, Transform>) d.name = "Transform";
    else d.name = DemangledShortName(typeid(T));
    d.size = sizeof(R);
    d.refSet = &ResolveRef<T>;
    d.refGet = &GetRef<T>;
    return d;
  }();
  return &desc;
}

template <class P> const TypeDesc* ResourceTypeOf() {
  using T = std::remove_pointer_t<P>;
  static const TypeDesc desc = [] {
    TypeDesc d;
    d.kind = TypeKind::ResourceRef;
    d.name = DemangledShortName(typeid(T));
    d.size = sizeof(void*);  // a resource field is one pointer
    d.resourceFolder = [] { return T::ResourceFolder(); };
    d.resourceSet = [](void* field, Resource* r) {
      // An asset of another class casts to null: the field is cleared and the result is false.
      // Passing null also clears the field but counts as success.
      T* t = dynamic_cast<T*>(r);
      *static_cast<T**>(field) = t;
      return t != nullptr || r == nullptr;
    };
    d.resourceGet = [](const void* field) -> Resource* { return *static_cast<T* const*>(field); };
    return d;
  }();
  return &desc;
}

template <class E> const TypeDesc* EnumTypeOf() {
  static const TypeDesc desc = [] {
    // EnumInfo holds its values as int, so the field must have the same width; an enum based on
    // uint8_t is refused at compile time.
    static_assert(sizeof(E) == sizeof(int), "designer enumerations are 32-bit");
    TypeDesc d;
    d.kind = TypeKind::Enum;
    // The address is kept, so DescribeEnum has to return a reference to a static object.
    d.enumInfo = &DescribeEnum(E{});  // found by argument-dependent lookup
    d.name = d.enumInfo->name;
    d.size = sizeof(E);
    return d;
  }();
  return &desc;
}

template <class S> const TypeDesc* StructTypeOf() {
  static const TypeDesc desc = [] {
    TypeDesc d;
    d.kind = TypeKind::Struct;
    // Using a record as a field type is enough to build and register its ClassInfo; it needs no
    // CD_REGISTER line.
    d.structInfo = ClassInfoOf<S>();
    d.name = d.structInfo->name;
    d.size = sizeof(S);
    return d;
  }();
  return &desc;
}
}  // namespace detail

template <class M> const TypeDesc* TypeOf() {
  // Exact types are tested first, then general shapes, and a record with a matching Reflect last.
  // For std::vector<Ref<Transform>> the vector branch is taken, and its element comes back here
  // for the Ref branch. A type that fits nowhere, such as unsigned int, stops the build.
  if constexpr (std::is_same_v<M, bool>) return detail::Builtin(TypeKind::Bool);
  else if constexpr (std::is_same_v<M, int>) return detail::Builtin(TypeKind::Int);
  else if constexpr (std::is_same_v<M, float>) return detail::Builtin(TypeKind::Float);
  else if constexpr (std::is_same_v<M, double>) return detail::Builtin(TypeKind::Double);
  else if constexpr (std::is_same_v<M, std::string>) return detail::Builtin(TypeKind::String);
  else if constexpr (std::is_same_v<M, Vec2>) return detail::Builtin(TypeKind::Vec2);
  else if constexpr (std::is_same_v<M, Vec3>) return detail::Builtin(TypeKind::Vec3);
  else if constexpr (std::is_same_v<M, Vec4>) return detail::Builtin(TypeKind::Vec4);
  else if constexpr (std::is_same_v<M, IVec3>) return detail::Builtin(TypeKind::IVec3);
  else if constexpr (std::is_same_v<M, Quat>) return detail::Builtin(TypeKind::Quat);
  else if constexpr (std::is_same_v<M, Color>) return detail::Builtin(TypeKind::Color);
  else if constexpr (std::is_same_v<M, TemplateRef>) return detail::TemplateRefType();
  else if constexpr (std::is_same_v<M, EventList>) return detail::EventListType();
  else if constexpr (std::is_same_v<M, LayerMask>) return detail::LayerMaskType();
  else if constexpr (std::is_enum_v<M>) return detail::EnumTypeOf<M>();
  else if constexpr (detail::IsVector<M>::value) return detail::ArrayTypeOf<M>();
  else if constexpr (detail::IsRef<M>::value) return detail::RefTypeOf<M>();
  else if constexpr (std::is_pointer_v<M> && std::is_base_of_v<Resource, std::remove_pointer_t<M>>)
    return detail::ResourceTypeOf<M>();
  else if constexpr (requires { M::Reflect(std::declval<ClassBuilder<M>&>()); }) return detail::StructTypeOf<M>();
  else static_assert(detail::kDependentFalse<M>, "this field type cannot be loaded from designer data");
}

template <class T> class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : _info(info) {}

  // Fields of a reflected base class, listed first.
  template <class B> ClassBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    const ClassInfo* base = ClassInfoOf<B>();
    _info.base = base;
    // A class's lists are complete once built and never change again (nor
    // is a class's information ever freed), so the base's entries are
    // reached through a pointer.
    for (const FieldInfo& f : base->fields) {
      FieldInfo copy = f;
      copy.access = [inner = &f](void* self) { return inner->access(static_cast<B*>(static_cast<T*>(self))); };
      _info.fields.push_back(std::move(copy));
    }
    for (const MethodInfo& m : base->methods) {
      MethodInfo copy = m;
      copy.invoke = [inner = &m](void* self, const Json* arg) {
        inner->invoke(static_cast<B*>(static_cast<T*>(self)), arg);
      };
      _info.methods.push_back(std::move(copy));
    }
    return *this;
  }

  // A designer field. A reference field (Ref<T>, a pointer to an asset, a
  // TemplateRef, or a list of them) must then be given in full wherever the
  // data writes it: null or "" is a load error naming the field, unless the
  // component is written for an empty one and says so with kMayBeEmpty.
  template <class M, class C> ClassBuilder& Field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.type = TypeOf<M>();
    f.access = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
    _info.fields.push_back(std::move(f));
    return *this;
  }
  template <class M, class C> ClassBuilder& Field(const char* name, M C::*member, MayBeEmptyTag) {
    Field(name, member);
    _info.fields.back().mayBeEmpty = true;
    return *this;
  }

  template <class C> ClassBuilder& Method(const char* name, void (C::*method)()) {
    MethodInfo m;
    m.name = name;
    m.invoke = [method](void* self, const Json*) { (static_cast<T*>(self)->*method)(); };
    _info.methods.push_back(std::move(m));
    return *this;
  }

  template <class C, class A> ClassBuilder& Method(const char* name, void (C::*method)(A)) {
    using Arg = std::remove_cvref_t<A>;
    MethodInfo m;
    m.name = name;
    m.argKind = TypeOf<Arg>()->kind;
    static_assert(std::is_same_v<Arg, bool> || std::is_same_v<Arg, int> || std::is_same_v<Arg, float> ||
                      std::is_same_v<Arg, std::string>,
                  "bindable operations take no argument or one bool, int, float or string");
    m.invoke = [method](void* self, const Json* arg) { (static_cast<T*>(self)->*method)(MethodArgument<Arg>(arg)); };
    _info.methods.push_back(std::move(m));
    return *this;
  }

 private:
  template <class Arg> static Arg MethodArgument(const Json* arg);
  // The closures capture no part of the builder, so it can be a short-lived local; the ClassInfo
  // has to outlast it.
  ClassInfo& _info;
};

bool JsonArgBool(const Json* arg);
int JsonArgInt(const Json* arg);
float JsonArgFloat(const Json* arg);
std::string JsonArgString(const Json* arg);

template <class T> template <class Arg> Arg ClassBuilder<T>::MethodArgument(const Json* arg) {
  if constexpr (std::is_same_v<Arg, bool>) return JsonArgBool(arg);
  else if constexpr (std::is_same_v<Arg, int>) return JsonArgInt(arg);
  else if constexpr (std::is_same_v<Arg, float>) return JsonArgFloat(arg);
  else return JsonArgString(arg);
}

class ConfigAsset;

template <class T> const ClassInfo* ClassInfoOf() {
  static ClassInfo* info = [] {
    // Never deleted, so the pointers held by type descriptions and derived classes stay valid
    // until the process ends, static destruction included.
    auto* ci = new ClassInfo();
    ci->name = DemangledShortName(typeid(T), &ci->fullName);
    ci->type = std::type_index(typeid(T));
    if constexpr (std::is_base_of_v<Component, T>) {
      ci->kind = ClassInfo::Kind::Component;
      // An abstract class can still serve as a base and as a cast target, but createComponent
      // stays null, so check it before creating one.
      if constexpr (!std::is_abstract_v<T>) {
        ci->createComponent = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        ci->hooks = Component::HookMask<T>();
      }
      // Accepts instances of derived classes too. The result is a T address, which is what the
      // field and method closures cast back from; a plain Component pointer passed as void* may be
      // a different address.
      ci->fromComponent = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
    } else if constexpr (std::is_base_of_v<Resource, T>) {
      ci->kind = ClassInfo::Kind::Asset;
      if constexpr (!std::is_abstract_v<T>)
        ci->createAsset = []() -> std::unique_ptr<Resource> { return std::make_unique<T>(); };
      ci->fromResource = [](Resource* r) -> void* { return dynamic_cast<T*>(r); };
    } else {
      ci->kind = ClassInfo::Kind::Struct;
    }
    ClassBuilder<T> builder(*ci);
    // Reflect is optional, so a mismatch raises no error. A derived class without its own Reflect
    // gets empty lists, because the inherited one takes a ClassBuilder of the base; a private
    // Reflect has the same effect.
    if constexpr (requires { T::Reflect(builder); }) T::Reflect(builder);
    // Comes after Reflect so that the class is handed over with its lists complete.
    detail::RegisterBuilt(ci);
    return ci;
  }();
  return info;
}

// Registers a class so that designer data can name it. One line per class,
// in its .cpp file.
#define CD_CONCAT2(a, b) a##b
// The extra step lets __LINE__ expand before pasting. Pasting directly would name every variable
// cd_registered___LINE__, and two registrations in one file would clash.
#define CD_CONCAT(a, b) CD_CONCAT2(a, b)
// The variable exists only for its initialiser, which builds and registers the class during static
// initialisation. Names differ by line, so two registrations cannot share one.
#define CD_REGISTER(Type) \
  static const ::Engine::ClassInfo* CD_CONCAT(cd_registered_, __LINE__) = ::Engine::ClassInfoOf<Type>()
#define CD_REGISTER_COMPONENT(Type) CD_REGISTER(Type)
#define CD_REGISTER_ASSET(Type) CD_REGISTER(Type)

// Enumeration names for designer data and logs. Declare next to the enum:
//   const Engine::EnumInfo& DescribeEnum(BonusType);
// and define it with MakeEnumInfo("BonusType", {{"FrontShot", 0}, ...}).
inline EnumInfo MakeEnumInfo(std::string name, std::vector<std::pair<std::string, int>> values) {
  return EnumInfo{std::move(name), std::move(values)};
}
template <class E> const char* EnumName(E value) {
  const char* n = DescribeEnum(E{}).NameOf(static_cast<int>(value));
  // Never null, so a value without a name can still go straight into a message.
  return n ? n : "?";
}

}  // namespace Engine
