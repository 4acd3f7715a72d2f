#pragma once
// Components: the behaviour attached to scene objects.
//
// Lifecycle, in the order the engine calls it:
//   Awake      once, when the object is first active in the hierarchy (an
//              object created inactive gets it when first activated);
//   OnEnable   each time the component becomes enabled and active in the
//              hierarchy; game components subscribe to hub events here;
//   Start      once, before the component's first FixedUpdate or Update;
//   FixedUpdate / Update / LateUpdate   every physics step / frame;
//   OnDisable  each time it stops being enabled and active in the hierarchy
//              (also before destruction); unsubscribe here; every timed
//              sequence the component owns is stopped;
//   OnDestroy  once, when the object or component is really destroyed (end
//              of the frame after Destroy, or DestroyImmediate), if Awake ran.
// Contacts (OnTriggerEnter, OnCollisionEnter) are delivered after a physics
// step, never from inside the physics library. OnApplicationPause and
// OnApplicationQuit reach every enabled component.
//
// Overrides of the per-frame hooks must be public: the engine checks at
// compile time which hooks a type overrides and walks only those lists.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Object.h"
#include "engine/Sequence.h"

namespace Engine {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return _gameObject; }
  Transform* transform() const;
  const std::string& name() const;

  bool enabled() const { return _enabled; }
  void SetEnabled(bool value);
  // Enabled and its object active in the hierarchy (OnEnable has run).
  bool isActiveAndEnabled() const { return _enabledCalled; }

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  bool CompareTag(const std::string& tag) const;

  // --- lifecycle hooks ---
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Designer-data check, run by the loader once this component's fields are
  // loaded (object references are not resolved yet) and before anything
  // wakes. Return false with the field and the problem to stop loading with
  // one message naming the file, the object and the field.
  virtual bool ValidateData(std::string& /*field*/, std::string& /*problem*/) const { return true; }
  // The same kind of check for what can only be seen once the template's
  // object references are resolved (a referenced object's children, say):
  // run on the template's validation build, before anything wakes. `field`
  // names the class and field ("BossAI._blocksParent").
  virtual bool ValidateLinks(std::string& /*field*/, std::string& /*problem*/) const { return true; }

  // --- timed sequences owned by this component ---
  // Runs `sequence` at once up to its first wait; it then resumes in the
  // frame loop and ends when it returns, when stopped, or when this component
  // is disabled or destroyed. Starting on a component that is not active and
  // enabled logs a warning and returns an empty handle.
  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle handle);
  void StopAllSequences();
  int RunningSequenceCount() const { return _sequenceCount; }

  // Which per-frame hooks a component type overrides (bit flags).
  // The contact bits let physics skip components without contact handlers.
  enum HookBits : uint8_t {
    kHookUpdate = 1,
    kHookFixedUpdate = 2,
    kHookLateUpdate = 4,
    kHookTriggerEnter = 8,
    kHookCollisionEnter = 16
  };
  template <class T> static constexpr uint8_t HookMask() {
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>) m |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>) m |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), decltype(&Component::OnTriggerEnter)>)
      m |= kHookTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), decltype(&Component::OnCollisionEnter)>)
      m |= kHookCollisionEnter;
    return m;
  }
  uint8_t hookMask() const { return _hooks; }

  // What an interface element is, set once by the toolkit's base classes
  // (engine/ui/) in their constructors, so that the interface module tells
  // pictures, groups and canvases apart without casting every component of
  // every node each frame. 0 for everything else.
  enum UiRole : uint8_t {
    kUiCanvas = 1,
    kUiGroup = 2,
    kUiGraphic = 4,
    kUiButton = 8,
    kUiRect = 16,
    kUiHandler = 32,
  };
  uint8_t uiRole() const { return _uiRole; }

  // A component that a system looks for in the whole scene every frame (the
  // autoplay bot's hazards) marks itself tracked in its constructor: the
  // scene's TrackedStamp then tells the searcher when what it found last
  // may have changed.
  bool tracked() const { return _tracked; }

  // A physics body (the Rigidbody marks itself in its constructor): its
  // object lists it (GameObject::bodies), so that a collider finds its body
  // without reading every other component of every object above it.
  bool isBody() const { return _isBody; }

 protected:
  void SetUiRole(uint8_t role) { _uiRole = role; }
  void MarkTracked() { _tracked = true; }
  void MarkBody() { _isBody = true; }

 private:
  friend class GameObject;
  friend class Scene;
  friend class SequenceScheduler;

  GameObject* _gameObject = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _startQueued = false;
  bool _enabledCalled = false;
  bool _pendingDestroy = false;
  uint8_t _hooks = 0;
  uint8_t _uiRole = 0;
  bool _tracked = false;
  bool _isBody = false;
  int _listIndex[3] = {-1, -1, -1};
  int _sequenceCount = 0;
};

// dynamic_cast<T*> of a component, remembered per dynamic type. The
// runtime's cast walks the class tree and compares type names at every
// step, on every call; the scene's searches (GetComponent, the finds) make
// thousands of them a frame, most of them failing. From one dynamic type the
// answer is always the same, at the same offset, so a small table per T,
// keyed by the type's identity, answers with one compare. A clash in the
// table only costs a real cast. Scene objects are used on the main thread
// only, so the tables are plain statics.
template <class T> T* ComponentCast(Component* c) {
  if (!c) return nullptr;
  if constexpr (std::is_base_of_v<T, Component>) {
    return c;
  } else {
    struct Slot {
      const std::type_info* type = nullptr;
      std::ptrdiff_t offset = 0;
    };
    static constexpr std::ptrdiff_t kNotOne = PTRDIFF_MIN;
    static constexpr size_t kSlots = 32;
    static Slot slots[kSlots];
    const std::type_info* type = &typeid(*c);
    const auto key = reinterpret_cast<std::uintptr_t>(type);
    Slot& slot = slots[((key >> 3) ^ (key >> 9)) & (kSlots - 1)];
    if (slot.type != type) {
      T* t = dynamic_cast<T*>(c);
      slot.offset =
          t ? static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(t) - reinterpret_cast<std::uintptr_t>(c))
            : kNotOne;
      slot.type = type;
    }
    T* found =
        slot.offset == kNotOne
            ? nullptr
            : reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(c) + static_cast<std::uintptr_t>(slot.offset));
    assert(found == dynamic_cast<T*>(c));
    return found;
  }
}

}  // namespace Engine

// Component's template members are defined with GameObject.
#include "engine/GameObject.h"
