#pragma once
// Keyframe animation of transforms: clips (assets), simple looping
// animations and the animator state machine. Advanced by the effects module
// after Update every frame, on game time.
//
// A clip, assets/animations/<Name>.json:
//   {"length": 1.0, "loop": true,
//    "curves": [{"path": "Body/Wheel", "position": [{"time": 0, "value": [0, 0, 0]}, ...],
//                "rotation": [...Euler degrees...], "scale": [...]}]}
// "path" names a descendant of the animated object ("" is the object
// itself); a curve without keys leaves that channel alone. Rotations are
// blended in Euler degrees, so a key of 360 spins a full turn.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Resource.h"
#include "engine/render/Registry.h"

namespace Engine {

class Transform;

struct Vec3Key {
  float time = 0;
  Vec3 value{0.0f};
  static void Reflect(ClassBuilder<Vec3Key>& b) { b.Field("time", &Vec3Key::time).Field("value", &Vec3Key::value); }
};

struct AnimationCurveSet {
  std::string path;
  std::vector<Vec3Key> position, rotation, scale;
  static void Reflect(ClassBuilder<AnimationCurveSet>& b) {
    b.Field("path", &AnimationCurveSet::path)
        .Field("position", &AnimationCurveSet::position)
        .Field("rotation", &AnimationCurveSet::rotation)
        .Field("scale", &AnimationCurveSet::scale);
  }
};

class AnimationClip : public Resource {
 public:
  static const char* ResourceFolder() { return "animations"; }
  float length = 1;
  bool loop = true;
  std::vector<AnimationCurveSet> curves;
  static void Reflect(ClassBuilder<AnimationClip>& b) {
    b.Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("curves", &AnimationClip::curves);
  }
  // Value of a key list at `time` (linear between keys, held at the ends).
  static Vec3 Sample(const std::vector<Vec3Key>& keys, float time);
};

// Pose of one clip on one object's hierarchy; bindings are resolved once.
class ClipBinding {
 public:
  void Bind(const AnimationClip* clip, Transform* root);
  const AnimationClip* clip() const { return _clip; }
  // Writes the clip's pose at `time`; with weight < 1 it blends from the
  // current pose (cross-fades).
  void Apply(float time, float weight) const;

 private:
  const AnimationClip* _clip = nullptr;
  std::vector<Ref<Transform>> _targets;
};

// Plays one of its clips, looping when the clip loops. Used for the
// vehicle's tracks and for decoration.
class SimpleAnimation : public Component {
 public:
  AnimationClip* clip = nullptr;      // played by Play() and automatically
  std::vector<AnimationClip*> clips;  // others, played by name
  bool playAutomatically = true;
  float speed = 1;

  static void Reflect(ClassBuilder<SimpleAnimation>& b);

  void Play();
  bool Play(std::string_view clipName);  // false when it has no such clip
  void Stop();                           // the pose stays where it is
  bool isPlaying() const { return _playing; }
  float time() const { return _time; }

  void Advance(float dt);

  void Start() override;
  void OnEnable() override { Registry<SimpleAnimation>::Add(this); }
  void OnDisable() override { Registry<SimpleAnimation>::Remove(this); }

 private:
  friend class Registry<SimpleAnimation>;
  int _registryIndex = -1;
  bool _playing = false;
  float _time = 0;
  ClipBinding _binding;
};

enum class AnimatorParameterType { Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot };
const EnumInfo& DescribeEnum(AnimatorParameterType);
const EnumInfo& DescribeEnum(AnimatorConditionMode);

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  bool value = false;  // initial value of a bool
  static void Reflect(ClassBuilder<AnimatorParameter>& b) {
    b.Field("name", &AnimatorParameter::name)
        .Field("type", &AnimatorParameter::type)
        .Field("default", &AnimatorParameter::value);
  }
};

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;  // a trigger is tested with If
  static void Reflect(ClassBuilder<AnimatorCondition>& b) {
    b.Field("parameter", &AnimatorCondition::parameter).Field("mode", &AnimatorCondition::mode);
  }
};

struct AnimatorState {
  std::string name;
  AnimationClip* clip = nullptr;  // null: the state holds the pose
  float speed = 1;
  static void Reflect(ClassBuilder<AnimatorState>& b) {
    b.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip, Engine::kMayBeEmpty)
        .Field("speed", &AnimatorState::speed);
  }
};

struct AnimatorTransition {
  std::string from;  // a state name, or "Any"
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;     // in clip lengths of the source state
  float duration = 0.1f;  // cross-fade, seconds
  static void Reflect(ClassBuilder<AnimatorTransition>& b) {
    b.Field("from", &AnimatorTransition::from)
        .Field("to", &AnimatorTransition::to)
        .Field("conditions", &AnimatorTransition::conditions)
        .Field("hasExitTime", &AnimatorTransition::hasExitTime)
        .Field("exitTime", &AnimatorTransition::exitTime)
        .Field("duration", &AnimatorTransition::duration);
  }
};

// A state machine over clips, driven by bool and trigger parameters. Each
// frame the first transition (from "Any" first, then from the current
// state, in listed order) whose conditions all hold, and whose exit time has
// passed if it has one, starts a cross-fade to its target; the triggers it
// tested are used up. A trigger nothing consumed stays set.
class Animator : public Component {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // "": the first state
  float speed = 1;

  static void Reflect(ClassBuilder<Animator>& b);

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // Jumps to a state at once (no fade); false when there is no such state.
  bool Play(std::string_view stateName);

  const std::string& currentStateName() const;
  bool IsInState(std::string_view name) const { return currentStateName() == name; }
  // Time in the current state, in seconds.
  float stateTime() const { return _stateTime; }
  bool IsInTransition() const { return _fadeFrom >= 0; }

  void Advance(float dt);

  void Awake() override;
  void OnEnable() override { Registry<Animator>::Add(this); }
  void OnDisable() override { Registry<Animator>::Remove(this); }

 private:
  friend class Registry<Animator>;
  int FindParameter(std::string_view name, AnimatorParameterType type, const char* op) const;
  int FindState(std::string_view name) const;
  void Enter(int state, float fade);
  bool Holds(const AnimatorTransition& t) const;

  int _registryIndex = -1;
  std::vector<bool> _values;
  std::vector<ClipBinding> _bindings;  // per state
  std::vector<int> _from, _to;         // per transition: state index (-1 = Any)
  int _state = -1;
  float _stateTime = 0;
  int _fadeFrom = -1;
  float _fadeFromTime = 0, _fadeTime = 0, _fadeDuration = 0;
  bool _ready = false;
};

}  // namespace Engine
