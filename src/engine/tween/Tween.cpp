/*
 * Runs the tweens: TweenManager keeps one pool of slots for single tweens and one for sequences,
 * and steps the live ones in AfterUpdate. Handles hold an index and a generation and look the slot
 * up again on use, so a handle to an ended tween does nothing. A tween reads its start value at
 * its first step, not when it is made, and then writes start plus change times eased progress. A
 * tween put in a sequence is stepped by that sequence alone. Released slots stay in the active
 * list until Compact hands them back to the pool.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Module.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace Engine {

const EnumInfo& DescribeEnum(LoopType) {
  static const EnumInfo info = MakeEnumInfo("LoopType", {{"Restart", 0}, {"Yoyo", 1}, {"Incremental", 2}});
  return info;
}

namespace {

// State of one tween. Slots are reused: NewTween resets the settings and ReleaseTween drops the
// functions, so a field added here has to be reset in one of the two.
struct TweenSlot {
  // Starts at 1 so that the default tweenGeneration of 0 in a SequenceItem, as callback items have
  // it, matches no slot.
  uint32_t generation = 1;
  bool live = false;
  // Set by Capture once `from` and `change` are known; it stays set through loops and restarts, so
  // the start value is read once.
  bool started = false;
  bool relative = false;
  bool unscaled = false;
  bool hasTarget = false;
  RotateMode rotateMode = RotateMode::Fast;
  uint32_t sequence = 0;  // owning sequence slot + 1, 0 when free-standing
  uint32_t targetSlot = 0, targetGeneration = 0;
  const detail::TweenAccessor* accessor = nullptr;
  // `goal` is the end value as given, or an offset when `relative` is set; `change` is what
  // Capture makes of it.
  Vec4 goal{0.0f}, from{0.0f}, change{0.0f};
  // `delay` is the setting and `delayLeft` its countdown; `elapsed` counts within the current loop
  // only.
  float duration = 0, delay = 0, delayLeft = 0, elapsed = 0;
  Ease ease = Ease::OutQuad;
  float overshoot = kDefaultOvershoot;
  // Below 0 loops are endless, and 0 counts as 1. `completedLoops` is also the number of the
  // current loop, from 0.
  int loops = 1, completedLoops = 0;
  LoopType loopType = LoopType::Restart;
  std::function<void()> onComplete, onUpdate;
  // Getter/setter tweens.
  std::function<float()> getFloat;
  std::function<void(float)> setFloat;
  std::function<Color()> getColor;
  std::function<void(const Color&)> setColor;

  // Null both without a target and with a destroyed one; TargetGone tells the two apart.
  Object* Target() const { return hasTarget ? HandleTable::Resolve(targetSlot, targetGeneration) : nullptr; }
  bool TargetGone() const { return hasTarget && !Target(); }
  // Delay once, then all loops: delay 0.5, duration 2 and 3 loops give 6.5. Endless tweens give
  // -1.
  float FullDuration() const { return loops < 0 ? -1.0f : delay + duration * static_cast<float>(std::max(loops, 1)); }
};

// One entry on the time line of a sequence. `at` counts from the start of a pass, and `length`
// includes the tween's own delay and loops.
struct SequenceItem {
  float at = 0;
  float length = 0;
  uint32_t tween = 0, tweenGeneration = 0;  // tween slot, or...
  std::function<void()> callback;           // ...a callback (when set)
  // Nothing left to do in this pass; cleared when the sequence loops.
  bool done = false;
};

struct SequenceSlot {
  uint32_t generation = 1;
  bool live = false;
  bool unscaled = false;
  // `duration` is the length of one pass and also where the next Append goes; `lastAppendAt` is
  // where Join goes.
  float duration = 0, elapsed = 0, lastAppendAt = 0;
  int loops = 1, completedLoops = 0;
  std::vector<SequenceItem> items;
  std::function<void()> onComplete;
};

bool SameTarget(const TweenSlot& s, const Object* target) {
  return s.hasTarget && target && s.targetSlot == target->HandleSlot() &&
         s.targetGeneration == target->HandleGeneration();
}

Vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Color ToColor(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

// Brings an angle into [-180, 180): 350 gives 530 mod 360 = 170, less 180 = -10. fmod keeps the
// sign of its input, hence the correction for negative results.
float WrapAngle(float degrees) {
  float d = std::fmod(degrees + 180.0f, 360.0f);
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}

}  // namespace

// Owns the pools and steps every tween once per frame, after Update and the
// frame's timed sequences.
class TweenManager final : public Module {
 public:
  // Managers stack: the newest is current and its destructor restores the one before, so they must
  // be destroyed in reverse order of creation.
  explicit TweenManager() {
    _previous = s_current;
    s_current = this;
    Reserve(200, 50);
  }
  ~TweenManager() override { s_current = _previous; }
  static TweenManager* Current() { return s_current; }

  void AfterUpdate() override;
  std::string StatsReport() override {
    return "tweens: peak " + std::to_string(_peak) + " at once, capacity " + std::to_string(_tweens.size()) +
           " tweens, " + std::to_string(_sequences.size()) + " sequences";
  }

  void Reserve(int tweens, int sequences);
  TweenHandle NewTween(Object* target, const detail::TweenAccessor* accessor, const Vec4& goal, float duration);
  // The index alone is not enough, because slots are reused. Releasing raises the generation, so
  // older handles get null here.
  TweenSlot* Get(const TweenHandle& h) {
    if (h._index >= _tweens.size()) return nullptr;
    TweenSlot& s = _tweens[h._index];
    return s.live && s.generation == h._generation ? &s : nullptr;
  }
  SequenceSlot* Get(const TweenSequence& h) {
    if (h._index >= _sequences.size()) return nullptr;
    SequenceSlot& s = _sequences[h._index];
    return s.live && s.generation == h._generation ? &s : nullptr;
  }
  TweenSequence NewSequence();
  void KillTween(uint32_t index, bool complete);
  void KillSequence(uint32_t index, bool complete);
  int KillTarget(const Object* target, bool complete);
  bool IsTweening(const Object* target);
  void KillAll();
  int ActiveCount() const { return static_cast<int>(_liveTweens); }
  void AddToSequence(TweenSequence& seq, TweenHandle tween, float at, bool append);

 private:
  // Advances a tween by dt seconds; true when it has run its last loop.
  bool Advance(uint32_t index, float dt);
  void Capture(TweenSlot& s);
  void Apply(TweenSlot& s, float position, int loop);
  void ApplyEnd(TweenSlot& s);
  void SetValue(TweenSlot& s, const Vec4& v);
  Vec4 GetValue(TweenSlot& s);
  void ReleaseTween(uint32_t index);
  void ReleaseSequence(uint32_t index);
  bool AdvanceSequence(uint32_t index, float dt);
  void CallBack(uint32_t index, std::function<void()> TweenSlot::*which);
  void RestartTween(uint32_t index);
  void Compact();

  static inline TweenManager* s_current = nullptr;
  TweenManager* _previous = nullptr;
  std::vector<TweenSlot> _tweens;
  std::vector<uint32_t> _freeTweens;
  std::vector<uint32_t> _activeTweens;  // in start order; stale entries removed by Compact
  std::vector<SequenceSlot> _sequences;
  std::vector<uint32_t> _freeSequences;
  std::vector<uint32_t> _activeSequences;
  size_t _liveTweens = 0;
  size_t _peak = 0;
  // True while AfterUpdate walks the active lists by index. Compact would shift the entries under
  // it, so a pool that runs out then grows instead.
  bool _walking = false;
  // Shared by both pools: the first growth of either is the only one reported.
  bool _warnedGrowth = false;
};

namespace {
ModuleRegistrar s_registrar("tween", 40, [](Runtime&) { return std::make_unique<TweenManager>(); });

// For calls that need a manager, so its absence is logged. Queries and kills use Current() and
// quietly do nothing.
TweenManager* Manager() {
  TweenManager* m = TweenManager::Current();
  if (!m) Log::Error("tween: no runtime is running; the tween is ignored");
  return m;
}
}  // namespace

// Grows the pools to at least these sizes and never shrinks them. Resizing can move the slots, so
// a reference to a slot must not be used after a call that may get here.
void TweenManager::Reserve(int tweens, int sequences) {
  auto growTo = [](auto& pool, auto& freeList, auto& active, size_t n) {
    if (pool.size() >= n) return;
    size_t old = pool.size();
    pool.resize(n);
    freeList.reserve(n);
    active.reserve(n);
    // Pushed from high to low, so that the lowest new index is handed out first.
    for (size_t i = n; i-- > old;) freeList.push_back(static_cast<uint32_t>(i));
  };
  growTo(_tweens, _freeTweens, _activeTweens, static_cast<size_t>(std::max(tweens, 1)));
  growTo(_sequences, _freeSequences, _activeSequences, static_cast<size_t>(std::max(sequences, 1)));
  // Clearing the items keeps their storage, so a reused sequence of up to 8 items does not
  // allocate for the list.
  for (SequenceSlot& s : _sequences)
    if (s.items.capacity() < 8) s.items.reserve(8);
}

// Takes a slot and puts it on the active list at once: unless it joins a sequence before the next
// AfterUpdate, the tween runs on its own. The defaults set here stand until the handle's setters
// change them.
TweenHandle TweenManager::NewTween(Object* target, const detail::TweenAccessor* accessor, const Vec4& goal,
                                   float duration) {
  // Slots released since the last sweep may be enough to avoid growing.
  if (_freeTweens.empty() && !_walking) Compact();
  if (_freeTweens.empty()) {
    if (!_warnedGrowth) {
      Log::Warning("tween: more than " + std::to_string(_tweens.size()) +
                   " tweens at once; the pool grows (reserve more with Tween::SetCapacity)");
      _warnedGrowth = true;
    }
    Reserve(static_cast<int>(_tweens.size() * 2), static_cast<int>(_sequences.size()));
  }
  uint32_t index = _freeTweens.back();
  _freeTweens.pop_back();
  TweenSlot& s = _tweens[index];
  uint32_t generation = s.generation;
  s.live = true;
  s.started = s.relative = s.unscaled = false;
  s.rotateMode = RotateMode::Fast;
  s.sequence = 0;
  s.hasTarget = target != nullptr;
  // The target is kept as a handle, not a pointer, so that its destruction can be noticed later.
  s.targetSlot = target ? target->HandleSlot() : 0;
  s.targetGeneration = target ? target->HandleGeneration() : 0;
  s.accessor = accessor;
  s.goal = goal;
  s.from = s.change = Vec4(0.0f);
  s.duration = std::max(duration, 0.0f);
  s.delay = s.delayLeft = s.elapsed = 0;
  s.ease = Ease::OutQuad;
  s.overshoot = kDefaultOvershoot;
  s.loops = 1;
  s.completedLoops = 0;
  s.loopType = LoopType::Restart;
  _activeTweens.push_back(index);
  ++_liveTweens;
  _peak = std::max(_peak, _liveTweens);
  return TweenHandle(index, generation);
}

// Works as NewTween does, on the other pool. A fresh sequence has no length, so left empty it
// completes at its first step.
TweenSequence TweenManager::NewSequence() {
  if (_freeSequences.empty() && !_walking) Compact();
  if (_freeSequences.empty()) {
    if (!_warnedGrowth) {
      Log::Warning("tween: more than " + std::to_string(_sequences.size()) +
                   " tween sequences at once; the pool grows (reserve more with Tween::SetCapacity)");
      _warnedGrowth = true;
    }
    Reserve(static_cast<int>(_tweens.size()), static_cast<int>(_sequences.size() * 2));
  }
  uint32_t index = _freeSequences.back();
  _freeSequences.pop_back();
  SequenceSlot& s = _sequences[index];
  s.live = true;
  s.unscaled = false;
  s.duration = s.elapsed = s.lastAppendAt = 0;
  s.loops = 1;
  s.completedLoops = 0;
  s.items.clear();
  _activeSequences.push_back(index);
  return TweenSequence(index, s.generation);
}

// A plain float travels in x. A tween with an accessor has neither getter, so the order of the
// tests only separates the kinds.
Vec4 TweenManager::GetValue(TweenSlot& s) {
  if (s.accessor) return s.accessor->get(s.Target());
  if (s.getFloat) return Vec4(s.getFloat(), 0, 0, 0);
  if (s.getColor) return ToVec4(s.getColor());
  return Vec4(0.0f);
}

void TweenManager::SetValue(TweenSlot& s, const Vec4& v) {
  if (s.accessor) s.accessor->set(s.Target(), v);
  else if (s.setFloat) s.setFloat(v.x);
  else if (s.setColor) s.setColor(ToColor(v));
}

// Fixes start and change at the first step, so a tween that waited for a delay or in a sequence
// starts from where its target is by then.
void TweenManager::Capture(TweenSlot& s) {
  s.from = GetValue(s);
  Vec4 end = s.relative ? s.from + s.goal : s.goal;
  // Fast rotation takes the shorter way round on each axis: from 10 to 350 the difference 340
  // wraps to -20, so the end is -10.
  if (s.accessor && s.accessor->rotation && !s.relative && s.rotateMode == RotateMode::Fast)
    for (int i = 0; i < 3; ++i) end[i] = s.from[i] + WrapAngle(s.goal[i] - s.from[i]);
  int dims = s.accessor ? s.accessor->dims : (s.getColor ? 4 : 1);
  // Components the value does not have get a change of 0.
  for (int i = dims; i < 4; ++i) end[i] = s.from[i];
  s.change = end - s.from;
  s.started = true;
}

// `position` is 0..1 within the loop. Yoyo plays odd loops backwards: 0.25 in loop 1 is evaluated
// at 0.75. Incremental moves the base: from 0 with a change of 10, loop 2 starts at 20.
void TweenManager::Apply(TweenSlot& s, float position, int loop) {
  bool backwards = s.loopType == LoopType::Yoyo && (loop % 2) == 1;
  float e = Evaluate(s.ease, backwards ? 1 - position : position, s.overshoot);
  Vec4 base = s.from;
  if (s.loopType == LoopType::Incremental) base += s.change * static_cast<float>(loop);
  SetValue(s, base + s.change * e);
}

// Jumps to the end of the last loop, or of the current one when endless. The loop number matters:
// a Yoyo of 2 loops ends in loop 1, back at its start value.
void TweenManager::ApplyEnd(TweenSlot& s) {
  if (!s.started) Capture(s);
  int last = s.loops < 0 ? s.completedLoops : std::max(s.loops, 1) - 1;
  Apply(s, 1.0f, last);
}

bool TweenManager::Advance(uint32_t index, float dt) {
  TweenSlot& s = _tweens[index];
  // Time beyond the delay goes into the tween: 0.1 left and a step of 0.25 leave dt = 0.15.
  if (s.delayLeft > 0) {
    s.delayLeft -= dt;
    if (s.delayLeft > 0) return false;
    dt = -s.delayLeft;
    s.delayLeft = 0;
  }
  if (!s.started) Capture(s);
  // Ends at once, whatever the loop count. The loop below would never finish for an endless tween
  // of no length, and the division needs a duration above 0.
  if (s.duration <= 0) {
    ApplyEnd(s);
    return true;
  }
  s.elapsed += dt;
  // A long step may cross several loops: duration 1, 3 loops and 2.5 elapsed end up at 0.5 in loop
  // 2. The last loop is applied at exactly 1.
  while (s.elapsed >= s.duration) {
    if (s.loops >= 0 && s.completedLoops + 1 >= std::max(s.loops, 1)) {
      Apply(s, 1.0f, s.completedLoops);
      return true;
    }
    s.elapsed -= s.duration;
    ++s.completedLoops;
  }
  Apply(s, s.elapsed / s.duration, s.completedLoops);
  return false;
}

// Rewinds a tween for the next pass of its sequence, delay included. The captured start and change
// are kept, so each pass repeats the first one.
void TweenManager::RestartTween(uint32_t index) {
  TweenSlot& s = _tweens[index];
  s.elapsed = 0;
  s.completedLoops = 0;
  s.delayLeft = s.delay;
  if (s.started) Apply(s, 0.0f, 0);
}

// A second release of the same slot returns early, which keeps the live count right. Clearing the
// functions also frees what they captured.
void TweenManager::ReleaseTween(uint32_t index) {
  TweenSlot& s = _tweens[index];
  if (!s.live) return;
  s.live = false;
  ++s.generation;
  s.onComplete = nullptr;
  s.onUpdate = nullptr;
  s.getFloat = nullptr;
  s.setFloat = nullptr;
  s.getColor = nullptr;
  s.setColor = nullptr;
  --_liveTweens;
  // The slot goes back to the free list in Compact, so that a walk over the
  // active list never sees it reused.
}

// Releases the sequence together with its tweens. It makes no callbacks; callers move onComplete
// out first if it is to run.
void TweenManager::ReleaseSequence(uint32_t index) {
  SequenceSlot& q = _sequences[index];
  if (!q.live) return;
  q.live = false;
  ++q.generation;
  for (SequenceItem& item : q.items)
    if (!item.callback && item.tween < _tweens.size() && _tweens[item.tween].generation == item.tweenGeneration)
      ReleaseTween(item.tween);
  q.items.clear();
  q.onComplete = nullptr;
}

// Part of a sequence cannot be killed alone: the whole sequence goes. A tween whose target is gone
// is released without being completed or called back.
void TweenManager::KillTween(uint32_t index, bool complete) {
  TweenSlot& s = _tweens[index];
  if (!s.live) return;
  if (s.sequence) {
    KillSequence(s.sequence - 1, complete);
    return;
  }
  if (complete && !s.TargetGone()) {
    // The callback is taken out before the release clears it, and runs after it, so that inside it
    // the tween already counts as ended.
    ApplyEnd(s);
    std::function<void()> done = std::move(s.onComplete);
    ReleaseTween(index);
    if (done) done();
    return;
  }
  ReleaseTween(index);
}

void TweenManager::KillSequence(uint32_t index, bool complete) {
  SequenceSlot& q = _sequences[index];
  if (!q.live) return;
  std::function<void()> done;
  if (complete) {
    // Run what is left to its end (no loops); callbacks of items not yet
    // reached are made in order.
    q.loops = q.completedLoops + 1;
    // A step far past the end. As the loop limit was just set to this pass, reaching the end also
    // releases the sequence and calls onComplete.
    AdvanceSequence(index, 1e9f);
    if (!_sequences[index].live) return;  // completed (and called back) inside
    done = std::move(_sequences[index].onComplete);
  }
  ReleaseSequence(index);
  if (done) done();
}

// Counts kills, not tweens: two tweens of this target in one sequence go with the first kill and
// count once.
int TweenManager::KillTarget(const Object* target, bool complete) {
  if (!target) return 0;
  int killed = 0;
  // Indices, not iterators: callbacks may start new tweens.
  for (size_t i = 0; i < _activeTweens.size(); ++i) {
    uint32_t index = _activeTweens[i];
    if (_tweens[index].live && SameTarget(_tweens[index], target)) {
      KillTween(index, complete);
      ++killed;
    }
  }
  return killed;
}

// True for waiting tweens too, and for those of a sequence until the sequence is released, even if
// their own part is over.
bool TweenManager::IsTweening(const Object* target) {
  if (!target) return false;
  for (uint32_t index : _activeTweens)
    if (_tweens[index].live && SameTarget(_tweens[index], target)) return true;
  return false;
}

// Makes no callbacks and leaves the targets where they are. During a walk the slots are only
// marked, and the walk skips them.
void TweenManager::KillAll() {
  for (uint32_t index : _activeSequences) ReleaseSequence(index);
  for (uint32_t index : _activeTweens) ReleaseTween(index);
  if (!_walking) Compact();
}

// Ties a tween to a sequence at time `at`. Stale handles are ignored without a message.
void TweenManager::AddToSequence(TweenSequence& seq, TweenHandle tween, float at, bool append) {
  SequenceSlot* q = Get(seq);
  TweenSlot* s = Get(tween);
  if (!q || !s) return;
  if (s->sequence) {
    Log::Warning("tween: a tween can belong to one sequence only");
    return;
  }
  // The length is taken once: loops or a delay set after this do not move the later items.
  float length = s->FullDuration();
  if (length < 0) {
    Log::Warning("tween: an endless tween in a sequence runs once");
    s->loops = 1;
    length = s->FullDuration();
  }
  // From here AfterUpdate leaves the tween to the sequence, whose own setting also chooses scaled
  // or unscaled time.
  s->sequence = seq._index + 1;
  SequenceItem item;
  item.at = at;
  item.length = length;
  item.tween = tween._index;
  item.tweenGeneration = tween._generation;
  q->items.push_back(std::move(item));
  if (append) q->lastAppendAt = at;
  q->duration = std::max(q->duration, at + length);
}

// Moves the sequence on by dt and gives each item the part of the step that falls in its span.
// Items run in the order they were added, not by time. Returns true only when the last pass ended
// here; false also covers a sequence killed by a callback.
bool TweenManager::AdvanceSequence(uint32_t index, float dt) {
  // Remembered so that a slot that was released, or released and taken again, is not mistaken for
  // this sequence.
  const uint32_t generation = _sequences[index].generation;
  auto alive = [&] { return _sequences[index].live && _sequences[index].generation == generation; };
  float previous = _sequences[index].elapsed;
  float now = previous + dt;
  _sequences[index].elapsed = now;
  // Items are revisited by index: callbacks may add tweens and grow pools.
  for (size_t i = 0; i < _sequences[index].items.size(); ++i) {
    SequenceItem& item = _sequences[index].items[i];
    if (item.done || now < item.at) continue;
    // Set before the callback runs: if it completes the sequence, the nested call must not run
    // this item again.
    item.done = true;
    if (item.callback) {
      // Moved out while it runs (it may kill the sequence), then put back
      // for the next loop.
      std::function<void()> cb = std::move(item.callback);
      // The callback may add items and move the list, so `item` is not used after this and the
      // entry is looked up again.
      cb();
      if (!alive()) return false;
      _sequences[index].items[i].callback = std::move(cb);
      continue;
    }
    uint32_t t = item.tween;
    float end = item.at + item.length;
    // Stays done, so a lost target drops only its own item; the sequence still lasts its full
    // time.
    if (_tweens[t].generation != item.tweenGeneration || !_tweens[t].live || _tweens[t].TargetGone()) continue;
    // The overlap of this step with the item: start 1.0, length 0.5 and a step from 0.9 to 1.2
    // give 0.2. An item inserted wholly in the past gives a negative overlap, which becomes 0.
    float step = std::min(now, end) - std::max(previous, item.at);
    bool finished = Advance(t, std::max(step, 0.0f));
    // The item's time is up but the tween has not ended, through rounding or an insertion in the
    // past: put it on its end value.
    if (!finished && now >= end) {
      ApplyEnd(_tweens[t]);
      finished = true;
    }
    // Reopened before the callback, so a kill with completion from inside it can still finish this
    // tween.
    if (!finished) _sequences[index].items[i].done = false;
    CallBack(t, finished ? &TweenSlot::onComplete : &TweenSlot::onUpdate);
    if (!alive()) return false;
  }
  SequenceSlot& q = _sequences[index];
  // The length decides the end, not the items, so an interval at the end is waited out.
  if (q.elapsed < q.duration) return false;
  if (q.loops < 0 || q.completedLoops + 1 < std::max(q.loops, 1)) {
    ++q.completedLoops;
    // Each pass starts at 0; unlike in Advance, time beyond the end is not carried over.
    q.elapsed = 0;
    // Later items first, so that the first tween of each target sets the
    // starting pose last.
    for (size_t i = q.items.size(); i-- > 0;) {
      q.items[i].done = false;
      if (!q.items[i].callback) RestartTween(q.items[i].tween);
    }
    return false;
  }
  std::function<void()> done = std::move(q.onComplete);
  ReleaseSequence(index);
  if (done) done();
  return true;
}

// Runs one callback of a tween and keeps it for later, since onUpdate repeats and onComplete is
// needed again when a sequence loops.
void TweenManager::CallBack(uint32_t index, std::function<void()> TweenSlot::*which) {
  TweenSlot& s = _tweens[index];
  if (!(s.*which)) return;
  uint32_t generation = s.generation;
  // Moved out while it runs: it may kill its own tween, which clears the slot.
  std::function<void()> cb = std::move(s.*which);
  cb();
  TweenSlot& after = _tweens[index];
  // Put back only if the tween is still the same one and the callback did not set a new function
  // in its place.
  if (after.live && after.generation == generation && !(after.*which)) after.*which = std::move(cb);
}

// Free-standing tweens step first and sequences second, so where both write the same property the
// sequence has the last word.
void TweenManager::AfterUpdate() {
  Compact();
  _walking = true;
  float scaled = Time::deltaTime();
  float unscaled = Time::unscaledDeltaTime();
  // Tweens started during this walk (from callbacks) take their first step
  // next frame.
  size_t count = _activeTweens.size();
  for (size_t i = 0; i < count; ++i) {
    uint32_t index = _activeTweens[i];
    TweenSlot& s = _tweens[index];
    if (!s.live || s.sequence) continue;
    // The target was destroyed: the tween ends without onComplete.
    if (s.TargetGone()) {
      ReleaseTween(index);
      continue;
    }
    bool finished = Advance(index, s.unscaled ? unscaled : scaled);
    TweenSlot& after = _tweens[index];  // Advance reads and writes the target only
    if (finished) {
      std::function<void()> done = std::move(after.onComplete);
      ReleaseTween(index);
      if (done) done();
    } else {
      CallBack(index, &TweenSlot::onUpdate);
    }
  }
  // Counted after the tweens have run, so a sequence started by a tween's callback takes its first
  // step in this frame; one started by a sequence's callback waits for the next.
  size_t sequences = _activeSequences.size();
  for (size_t i = 0; i < sequences; ++i) {
    uint32_t index = _activeSequences[i];
    if (!_sequences[index].live) continue;
    AdvanceSequence(index, _sequences[index].unscaled ? unscaled : scaled);
  }
  _walking = false;
  Compact();
}

// Drops dead entries from the active lists, keeping the order of the rest, and frees their slots.
// A slot is thus either active or free, never both, so it cannot be handed out twice.
void TweenManager::Compact() {
  auto sweep = [](auto& active, auto& pool, auto& freeList) {
    size_t out = 0;
    for (size_t i = 0; i < active.size(); ++i) {
      uint32_t index = active[i];
      if (pool[index].live) active[out++] = index;
      else freeList.push_back(index);
    }
    active.resize(out);
  };
  sweep(_activeTweens, _tweens, _freeTweens);
  sweep(_activeSequences, _sequences, _freeSequences);
}

// ---- handles -----------------------------------------------------------------

bool TweenHandle::IsActive() const {
  TweenManager* m = TweenManager::Current();
  return m && m->Get(*this);
}

// The whole body of a setter. With no manager or an ended tween it changes nothing, and returning
// the handle keeps call chains working. `expr` may hold several statements, but a comma outside
// parentheses would split the macro argument.
#define CD_TWEEN_SET(expr)                       \
  if (TweenManager* m = TweenManager::Current()) \
    if (TweenSlot* s = m->Get(*this)) {          \
      expr;                                      \
    }                                            \
  return *this

TweenHandle& TweenHandle::SetEase(Ease ease, float overshoot) {
  CD_TWEEN_SET(s->ease = ease; s->overshoot = overshoot);
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  CD_TWEEN_SET(s->loops = loops < 0 ? -1 : loops; s->loopType = type);
}
TweenHandle& TweenHandle::SetUpdate(bool unscaledTime) { CD_TWEEN_SET(s->unscaled = unscaledTime); }
// Before the start this begins the wait afresh. Afterwards the new delay counts only in
// FullDuration and when a sequence restarts the tween.
TweenHandle& TweenHandle::SetDelay(float seconds) {
  CD_TWEEN_SET(s->delay = std::max(seconds, 0.0f); if (!s->started) s->delayLeft = s->delay);
}
// Ignored after the start, when the end value has already been worked out.
TweenHandle& TweenHandle::SetRelative(bool relative) { CD_TWEEN_SET(if (!s->started) s->relative = relative); }
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  CD_TWEEN_SET(s->onComplete = std::move(callback));
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) { CD_TWEEN_SET(s->onUpdate = std::move(callback)); }
#undef CD_TWEEN_SET

void TweenHandle::Kill(bool complete) {
  if (TweenManager* m = TweenManager::Current())
    if (m->Get(*this)) m->KillTween(_index, complete);
}

// 0 for an ended tween, -1 for an endless one.
float TweenHandle::FullDuration() const {
  TweenManager* m = TweenManager::Current();
  TweenSlot* s = m ? m->Get(*this) : nullptr;
  return s ? s->FullDuration() : 0.0f;
}

bool TweenSequence::IsActive() const {
  TweenManager* m = TweenManager::Current();
  return m && m->Get(*this);
}
// Starts where the sequence ends so far. After Append of 1 s and Join of 1.5 s, the next Append
// starts at 1.5.
TweenSequence& TweenSequence::Append(TweenHandle tween) {
  if (TweenManager* m = TweenManager::Current())
    if (SequenceSlot* q = m->Get(*this)) m->AddToSequence(*this, tween, q->duration, true);
  return *this;
}
// Starts together with the last appended tween; intervals, callbacks and insertions in between do
// not change that point.
TweenSequence& TweenSequence::Join(TweenHandle tween) {
  if (TweenManager* m = TweenManager::Current())
    if (SequenceSlot* q = m->Get(*this)) m->AddToSequence(*this, tween, q->lastAppendAt, false);
  return *this;
}
// Negative times become 0. An insertion that reaches past the end lengthens the sequence, and so
// moves the next Append.
TweenSequence& TweenSequence::Insert(float atSeconds, TweenHandle tween) {
  if (TweenManager* m = TweenManager::Current())
    if (m->Get(*this)) m->AddToSequence(*this, tween, std::max(atSeconds, 0.0f), false);
  return *this;
}
TweenSequence& TweenSequence::AppendInterval(float seconds) {
  if (TweenManager* m = TweenManager::Current())
    if (SequenceSlot* q = m->Get(*this)) q->duration += std::max(seconds, 0.0f);
  return *this;
}
TweenSequence& TweenSequence::AppendCallback(std::function<void()> callback) {
  if (TweenManager* m = TweenManager::Current())
    if (SequenceSlot* q = m->Get(*this)) {
      SequenceItem item;
      item.at = q->duration;
      item.callback = std::move(callback);
      // Items are told apart by whether they hold a function, so an empty one would be taken for a
      // tween item.
      if (!item.callback) item.callback = [] {};
      q->items.push_back(std::move(item));
    }
  return *this;
}
TweenSequence& TweenSequence::SetLoops(int loops) {
  if (TweenManager* m = TweenManager::Current())
    if (SequenceSlot* q = m->Get(*this)) q->loops = loops < 0 ? -1 : loops;
  return *this;
}
TweenSequence& TweenSequence::SetUpdate(bool unscaledTime) {
  if (TweenManager* m = TweenManager::Current())
    if (SequenceSlot* q = m->Get(*this)) q->unscaled = unscaledTime;
  return *this;
}
TweenSequence& TweenSequence::OnComplete(std::function<void()> callback) {
  if (TweenManager* m = TweenManager::Current())
    if (SequenceSlot* q = m->Get(*this)) q->onComplete = std::move(callback);
  return *this;
}
// Stops without completing: targets keep their current values and onComplete is not called.
void TweenSequence::Kill() {
  if (TweenManager* m = TweenManager::Current())
    if (m->Get(*this)) m->KillSequence(_index, false);
}
// One pass only; loops are not counted.
float TweenSequence::Duration() const {
  TweenManager* m = TweenManager::Current();
  SequenceSlot* q = m ? m->Get(*this) : nullptr;
  return q ? q->duration : 0.0f;
}

// ---- starting tweens ------------------------------------------------------------

namespace {
// Unchecked cast: the accessors below are only for tweens started on a Transform.
Transform* AsTransform(Object* o) { return static_cast<Transform*>(o); }
const detail::TweenAccessor kScale{3, [](Object* o) { return Vec4(AsTransform(o)->localScale(), 0); },
                                   [](Object* o, const Vec4& v) { AsTransform(o)->SetLocalScale(Vec3(v)); }};
const detail::TweenAccessor kLocalMove{3, [](Object* o) { return Vec4(AsTransform(o)->localPosition(), 0); },
                                       [](Object* o, const Vec4& v) { AsTransform(o)->SetLocalPosition(Vec3(v)); }};
const detail::TweenAccessor kMove{3, [](Object* o) { return Vec4(AsTransform(o)->position(), 0); },
                                  [](Object* o, const Vec4& v) { AsTransform(o)->SetPosition(Vec3(v)); }};
// Euler angles are read once at the start and then only written, so the
// tween can go past 360 degrees without the readback folding it.
const detail::TweenAccessor kLocalRotate{3, [](Object* o) { return Vec4(AsTransform(o)->localEulerAngles(), 0); },
                                         [](Object* o, const Vec4& v) { AsTransform(o)->SetLocalEulerAngles(Vec3(v)); },
                                         true};
const detail::TweenAccessor kRotate{3, [](Object* o) { return Vec4(AsTransform(o)->eulerAngles(), 0); },
                                    [](Object* o, const Vec4& v) { AsTransform(o)->SetEulerAngles(Vec3(v)); }, true};

// The mode can be set after the tween is made because Capture reads it no earlier than the first
// step.
TweenHandle StartRotation(Transform* target, const detail::TweenAccessor* acc, const Vec3& euler, float duration,
                          RotateMode mode) {
  TweenHandle h = detail::StartTween(target, acc, Vec4(euler, 0), duration);
  if (TweenManager* m = TweenManager::Current())
    if (TweenSlot* s = m->Get(h)) s->rotateMode = mode;
  return h;
}
}  // namespace

// Way in for tweens that use an accessor. These need a target to read and write, so null is
// refused here.
TweenHandle detail::StartTween(Object* target, const TweenAccessor* accessor, const Vec4& to, float duration) {
  TweenManager* m = Manager();
  if (!m) return {};
  if (!target) {
    Log::Warning("tween: no target; the tween is ignored");
    return {};
  }
  return m->NewTween(target, accessor, to, duration);
}

TweenHandle Tween::Scale(Transform* t, const Vec3& to, float d) {
  return detail::StartTween(t, &kScale, Vec4(to, 0), d);
}
TweenHandle Tween::Scale(Transform* t, float to, float d) { return Scale(t, Vec3(to), d); }
TweenHandle Tween::Move(Transform* t, const Vec3& to, float d) { return detail::StartTween(t, &kMove, Vec4(to, 0), d); }
TweenHandle Tween::LocalMove(Transform* t, const Vec3& to, float d) {
  return detail::StartTween(t, &kLocalMove, Vec4(to, 0), d);
}
TweenHandle Tween::Rotate(Transform* t, const Vec3& e, float d, RotateMode mode) {
  return StartRotation(t, &kRotate, e, d, mode);
}
TweenHandle Tween::LocalRotate(Transform* t, const Vec3& e, float d, RotateMode mode) {
  return StartRotation(t, &kLocalRotate, e, d, mode);
}

// The target is optional: it ties the tween's life to an object and lets Tween::Kill find it. With
// null the tween runs until it ends or is killed by its handle. Both functions are required.
TweenHandle Tween::To(Object* target, std::function<float()> getter, std::function<void(float)> setter, float to,
                      float duration) {
  TweenManager* m = Manager();
  if (!m || !getter || !setter) return {};
  TweenHandle h = m->NewTween(target, nullptr, Vec4(to, 0, 0, 0), duration);
  TweenSlot* s = m->Get(h);
  s->getFloat = std::move(getter);
  s->setFloat = std::move(setter);
  return h;
}

TweenHandle Tween::To(Object* target, std::function<Color()> getter, std::function<void(const Color&)> setter,
                      const Color& to, float duration) {
  TweenManager* m = Manager();
  if (!m || !getter || !setter) return {};
  TweenHandle h = m->NewTween(target, nullptr, ToVec4(to), duration);
  TweenSlot* s = m->Get(h);
  s->getColor = std::move(getter);
  s->setColor = std::move(setter);
  return h;
}

TweenSequence Tween::NewSequence() {
  TweenManager* m = Manager();
  return m ? m->NewSequence() : TweenSequence();
}

// With `complete`, tweens jump to their end values and call back; otherwise they stop where they
// are.
int Tween::Kill(const Object* target, bool complete) {
  TweenManager* m = TweenManager::Current();
  return m ? m->KillTarget(target, complete) : 0;
}
bool Tween::IsTweening(const Object* target) {
  TweenManager* m = TweenManager::Current();
  return m && m->IsTweening(target);
}
void Tween::KillAll() {
  if (TweenManager* m = TweenManager::Current()) m->KillAll();
}
void Tween::SetCapacity(int tweens, int sequences) {
  if (TweenManager* m = Manager()) m->Reserve(tweens, sequences);
}
// Counts single tweens, including those inside sequences, but not the sequences themselves.
int Tween::ActiveCount() {
  TweenManager* m = TweenManager::Current();
  return m ? m->ActiveCount() : 0;
}

}  // namespace Engine
