/*
 * Loads keyframe clips from JSON and plays them on transform hierarchies, either one clip at a
 * time or through a state machine with cross-fades. The effects module calls Advance on the
 * registered components after Update; each turns its own running time into a clip time and hands
 * it to a ClipBinding, which samples the curves and writes local transforms. A binding has to be
 * bound before it can pose anything, and the Animator builds its bindings and index tables in
 * Awake. Those tables run parallel to the public lists of parameters, states and transitions, so
 * the lists must keep their size and order afterwards.
 */
#include "engine/render/Animation.h"

#include "engine/Assets.h"
#include "engine/DataLoader.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Module.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Effects.h"

namespace Engine {

CD_REGISTER_COMPONENT(SimpleAnimation);
CD_REGISTER_COMPONENT(Animator);

namespace {
std::unique_ptr<Resource> LoadClip(const std::string& name) {
  std::string rel = "animations/" + name + ".json";
  Json j;
  Assets::ReadJson(rel, j);
  auto clip = std::make_unique<AnimationClip>();
  LoadContext ctx;
  ctx.file = Assets::Find(rel);
  ctx.allowObjectRefs = false;
  if (!j.is_object()) ctx.Fail("an animation clip is a JSON object");
  LoadFields(ClassInfoOf<AnimationClip>(), clip.get(), j, ctx, {"type"});
  // ClipTime takes looping time modulo the length, and a length of 0 would turn that into NaN.
  if (clip->length <= 0) throw DataError(ctx.file, "", "length", "expected a length in seconds above 0");
  // Sample walks the keys forward and relies on this order. Equal times are allowed and make a
  // jump: with keys at 0, 1, 1 and 2, time 1 gives the first key at 1, and anything just after
  // starts from the second.
  for (size_t c = 0; c < clip->curves.size(); ++c)
    for (auto* keys : {&clip->curves[c].position, &clip->curves[c].rotation, &clip->curves[c].scale})
      for (size_t k = 1; k < keys->size(); ++k)
        if ((*keys)[k].time < (*keys)[k - 1].time)
          throw DataError(ctx.file, "", "curves[" + std::to_string(c) + "]", "key times must not go backwards");
  return clip;
}

const bool kRegistered = [] {
  Assets::RegisterFolder("animations", LoadClip);
  return true;
}();

// Advances particles, trails and animations after Update, on game time. It
// exists headless too, so effects end and animations move in tests.
class EffectsModule : public Module {
 public:
  // Animators run after simple animations, so where both write the same channel of a transform,
  // the Animator has the last word. Trails take the absolute time, the others the step.
  void AfterUpdate() override {
    float dt = Time::deltaTime();
    float now = Time::time();
    for (ParticleBurst* p : Registry<ParticleBurst>::All()) p->Simulate(dt);
    for (TrailRenderer* t : Registry<TrailRenderer>::All()) t->Simulate(now);
    for (SimpleAnimation* a : Registry<SimpleAnimation>::All()) a->Advance(dt);
    for (Animator* a : Registry<Animator>::All()) a->Advance(dt);
  }
};
ModuleRegistrar g_effectsReg("effects", 500, [](Runtime&) { return std::make_unique<EffectsModule>(); });
}  // namespace

const EnumInfo& DescribeEnum(AnimatorParameterType) {
  static const EnumInfo info = MakeEnumInfo("AnimatorParameterType", {{"Bool", 0}, {"Trigger", 1}});
  return info;
}
const EnumInfo& DescribeEnum(AnimatorConditionMode) {
  static const EnumInfo info = MakeEnumInfo("AnimatorConditionMode", {{"If", 0}, {"IfNot", 1}});
  return info;
}

// ---- clips ----------------------------------------------------------------------
Vec3 AnimationClip::Sample(const std::vector<Vec3Key>& keys, float t) {
  (void)kRegistered;
  if (keys.empty()) return Vec3(0.0f);
  // With both ends handled here, the walk below always finds a key at or after t and never runs
  // off the list.
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Few keys per curve: a linear walk beats a binary search here.
  size_t i = 1;
  while (keys[i].time < t) ++i;
  const Vec3Key& a = keys[i - 1];
  const Vec3Key& b = keys[i];
  float span = b.time - a.time;
  // Keys at 0 and 2 with values 0 and 10, sampled at 0.5, give f = 0.25 and the value 2.5.
  float f = span > 0 ? (t - a.time) / span : 1.0f;
  return a.value + (b.value - a.value) * f;
}

void ClipBinding::Bind(const AnimationClip* clip, Transform* root) {
  _clip = clip;
  _targets.clear();
  if (!clip) return;
  for (const AnimationCurveSet& c : clip->curves) {
    Transform* t = c.path.empty() ? root : root->Find(c.path);
    if (!t)
      Log::Warning("animation \"" + clip->name() + "\" on \"" + root->gameObject()->name() + "\": no child \"" +
                   c.path + "\"");
    // A missing child is stored as null rather than left out, because Apply pairs targets with
    // curves by index.
    _targets.push_back(t);
  }
}

void ClipBinding::Apply(float time, float w) const {
  if (!_clip) return;
  for (size_t i = 0; i < _clip->curves.size(); ++i) {
    Transform* t = _targets[i].Get();
    if (!t) continue;
    const AnimationCurveSet& c = _clip->curves[i];
    if (!c.position.empty()) {
      Vec3 p = AnimationClip::Sample(c.position, time);
      // At full weight the old pose plays no part. Below that it is the starting point: x at 0, a
      // clip value of 8 and a weight of 0.25 give 2.
      t->SetLocalPosition(w >= 1 ? p : Lerp(t->localPosition(), p, w));
    }
    if (!c.rotation.empty()) {
      // Keys are interpolated as Euler angles first and only then made a quaternion; the slerp is
      // for the weight alone.
      Quat q = Euler(AnimationClip::Sample(c.rotation, time));
      t->SetLocalRotation(w >= 1 ? q : Slerp(t->localRotation(), q, w));
    }
    if (!c.scale.empty()) {
      Vec3 s = AnimationClip::Sample(c.scale, time);
      t->SetLocalScale(w >= 1 ? s : Lerp(t->localScale(), s, w));
    }
  }
}

// Clip time for `t` seconds into a clip: wrapped when looping, held at the end otherwise.
static float ClipTime(const AnimationClip* clip, float t) {
  if (!clip) return 0;
  // Time can go negative with a negative speed, and fmod would keep the sign, so it is held at 0.
  // For a clip of length 2, t = 5 gives 1 here and 2 when the clip does not loop.
  if (clip->loop) return std::fmod(std::max(0.0f, t), clip->length);
  return std::min(t, clip->length);
}

// ---- SimpleAnimation ---------------------------------------------------------------
void SimpleAnimation::Reflect(ClassBuilder<SimpleAnimation>& b) {
  b.Field("clip", &SimpleAnimation::clip, Engine::kMayBeEmpty)
      .Field("clips", &SimpleAnimation::clips)
      .Field("playAutomatically", &SimpleAnimation::playAutomatically)
      .Field("speed", &SimpleAnimation::speed)
      .Method("Play", static_cast<void (SimpleAnimation::*)()>(&SimpleAnimation::Play))
      .Method("Stop", &SimpleAnimation::Stop);
}

void SimpleAnimation::Start() {
  // A Play call made before Start is left running instead of being rewound.
  if (playAutomatically && clip && !_playing) Play();
}

void SimpleAnimation::Play() {
  if (!clip) return;
  // The binding follows `clip` only here, so a newly assigned clip needs a Play call. Replaying
  // the same clip keeps the targets already found, without looking up the children again.
  if (_binding.clip() != clip) _binding.Bind(clip, transform());
  _playing = true;
  _time = 0;
  // Shows the first pose at once instead of waiting for the next Advance.
  _binding.Apply(0, 1);
}

bool SimpleAnimation::Play(std::string_view clipName) {
  if (clip && clip->name() == clipName) {
    Play();
    return true;
  }
  for (AnimationClip* c : clips)
    if (c && c->name() == clipName) {
      // The match becomes the current clip, so a later Play() repeats it. The one it replaces can
      // be found by name again only if it is in `clips` too.
      clip = c;
      Play();
      return true;
    }
  return false;
}

void SimpleAnimation::Stop() { _playing = false; }

void SimpleAnimation::Advance(float dt) {
  if (!_playing || !clip) return;
  _time += dt * speed;
  if (!clip->loop && _time >= clip->length) {
    // Lands exactly on the last pose however large the step: at length 1, going from 0.95 to 1.05
    // still applies time 1.
    _binding.Apply(clip->length, 1);
    _playing = false;
    return;
  }
  _binding.Apply(ClipTime(clip, _time), 1);
}

// ---- Animator ---------------------------------------------------------------------
void Animator::Reflect(ClassBuilder<Animator>& b) {
  b.Field("parameters", &Animator::parameters)
      .Field("states", &Animator::states)
      .Field("transitions", &Animator::transitions)
      .Field("defaultState", &Animator::defaultState)
      .Field("speed", &Animator::speed);
}

void Animator::Awake() {
  _values.clear();
  // Triggers start unset, whatever default the data gives them.
  for (const AnimatorParameter& p : parameters) _values.push_back(p.type == AnimatorParameterType::Bool && p.value);
  _bindings.resize(states.size());
  for (size_t i = 0; i < states.size(); ++i) _bindings[i].Bind(states[i].clip, transform());
  _from.clear();
  _to.clear();
  // Names are resolved to indices once, with an entry for every transition so that _from and _to
  // stay aligned with the list. Advance skips an entry whose target is -1.
  for (const AnimatorTransition& t : transitions) {
    int from = t.from == "Any" ? -1 : FindState(t.from);
    int to = FindState(t.to);
    if ((from < 0 && t.from != "Any") || to < 0)
      Log::Error("Animator on \"" + name() + "\": transition " + t.from + " -> " + t.to + " names a missing state");
    for (const AnimatorCondition& c : t.conditions) {
      bool found = false;
      for (const AnimatorParameter& p : parameters) found = found || p.name == c.parameter;
      if (!found)
        Log::Error("Animator on \"" + name() + "\": transition " + t.from + " -> " + t.to +
                   " tests the missing parameter \"" + c.parameter + "\"");
    }
    _from.push_back(from);
    _to.push_back(to);
  }
  int start = defaultState.empty() ? 0 : FindState(defaultState);
  if (start < 0) {
    Log::Error("Animator on \"" + name() + "\": no default state \"" + defaultState + "\"");
    start = 0;
  }
  _ready = true;
  // Without states _state stays -1, and Advance then does nothing.
  if (!states.empty()) Enter(start, 0);
}

int Animator::FindState(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

int Animator::FindParameter(std::string_view n, AnimatorParameterType type, const char* op) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) {
      // The wrong kind only warns; the index is still returned and the caller goes ahead.
      if (parameters[i].type != type)
        Log::Warning("Animator on \"" + name() + "\": " + op + " on parameter \"" + std::string(n) +
                     "\" of the other kind");
      return static_cast<int>(i);
    }
  Log::Warning("Animator on \"" + name() + "\": " + op + ": parameter \"" + std::string(n) + "\" does not exist");
  return -1;
}

void Animator::SetBool(std::string_view n, bool v) {
  int i = FindParameter(n, AnimatorParameterType::Bool, "SetBool");
  // _values is empty until Awake, so a value set earlier is dropped and the parameter's default
  // applies.
  if (i >= 0 && static_cast<size_t>(i) < _values.size()) _values[static_cast<size_t>(i)] = v;
}

bool Animator::GetBool(std::string_view n) const {
  int i = FindParameter(n, AnimatorParameterType::Bool, "GetBool");
  return i >= 0 && static_cast<size_t>(i) < _values.size() && _values[static_cast<size_t>(i)];
}

void Animator::SetTrigger(std::string_view n) {
  int i = FindParameter(n, AnimatorParameterType::Trigger, "SetTrigger");
  // The trigger is a flag, not a count: setting it twice before a transition uses it fires one
  // transition.
  if (i >= 0 && static_cast<size_t>(i) < _values.size()) _values[static_cast<size_t>(i)] = true;
}

void Animator::ResetTrigger(std::string_view n) {
  int i = FindParameter(n, AnimatorParameterType::Trigger, "ResetTrigger");
  if (i >= 0 && static_cast<size_t>(i) < _values.size()) _values[static_cast<size_t>(i)] = false;
}

bool Animator::Play(std::string_view stateName) {
  int s = FindState(stateName);
  if (s < 0) return false;
  // Also restarts the state when it is already current, and drops a running fade. The pose changes
  // at the next Advance.
  Enter(s, 0);
  return true;
}

const std::string& Animator::currentStateName() const {
  static const std::string kNone;
  return _state >= 0 ? states[static_cast<size_t>(_state)].name : kNone;
}

void Animator::Enter(int state, float fade) {
  if (fade > 0 && _state >= 0) {
    // The outgoing state keeps its clock, so its clip moves on during the fade. This must be saved
    // before _state and _stateTime are overwritten below. If a fade is interrupted, its older
    // source is dropped and the new fade starts from the state that was fading in.
    _fadeFrom = _state;
    _fadeFromTime = _stateTime;
    _fadeTime = 0;
    _fadeDuration = fade;
  } else {
    _fadeFrom = -1;
  }
  _state = state;
  _stateTime = 0;
}

bool Animator::Holds(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    // An unknown parameter counts as false, so If fails on it and IfNot passes. A transition
    // without conditions always holds.
    bool v = false;
    for (size_t i = 0; i < parameters.size(); ++i)
      if (parameters[i].name == c.parameter) v = _values[i];
    if (v != (c.mode == AnimatorConditionMode::If)) return false;
  }
  return true;
}

void Animator::Advance(float dt) {
  if (!_ready || _state < 0) return;
  // The animator's speed scales fades and state times alike; a state's own speed scales only its
  // clip time.
  dt *= speed;
  // Transitions: from Any first, then from the current state.
  for (int pass = 0; pass < 2; ++pass) {
    bool fired = false;
    for (size_t i = 0; i < transitions.size() && !fired; ++i) {
      int from = _from[i], to = _to[i];
      if (to < 0 || (pass == 0 ? from != -1 : from != _state)) continue;
      if (pass == 0 && to == _state) continue;  // "Any" never re-enters the current state
      const AnimatorTransition& t = transitions[i];
      if (t.hasExitTime) {
        const AnimationClip* clip = states[static_cast<size_t>(_state)].clip;
        float len = clip ? clip->length : 1.0f;
        // State time is not wrapped, so an exit time above 1 waits for several loops: 2.5 on a
        // clip of length 2 means 5 seconds. A state without a clip counts as 1 second long.
        if (_stateTime < t.exitTime * len) continue;
      }
      if (!Holds(t)) continue;
      // Use up the triggers the transition tested.
      for (const AnimatorCondition& c : t.conditions)
        for (size_t p = 0; p < parameters.size(); ++p)
          if (parameters[p].name == c.parameter && parameters[p].type == AnimatorParameterType::Trigger)
            _values[p] = false;
      // Triggers are cleared only once the whole transition has passed its tests, so a failed one
      // leaves them for others. At most one transition starts per call.
      Enter(to, t.duration);
      fired = true;
    }
    if (fired) break;
  }
  const AnimatorState& s = states[static_cast<size_t>(_state)];
  _stateTime += dt * s.speed;
  float w = 1;
  if (_fadeFrom >= 0) {
    const AnimatorState& f = states[static_cast<size_t>(_fadeFrom)];
    _fadeFromTime += dt * f.speed;
    _fadeTime += dt;
    w = _fadeDuration > 0 ? Clamp01(_fadeTime / _fadeDuration) : 1.0f;
    // The source is written at full weight first, then the target is blended over it: 10 and 20 at
    // w = 0.2 give 12. Swapping the two would lose the blend. Channels the target does not animate
    // keep the source's pose, even after the fade ends.
    _bindings[static_cast<size_t>(_fadeFrom)].Apply(ClipTime(f.clip, _fadeFromTime), 1);
    if (w >= 1) _fadeFrom = -1;
  }
  _bindings[static_cast<size_t>(_state)].Apply(ClipTime(s.clip, _stateTime), w);
}

}  // namespace Engine
