#pragma once
// The tween library: values that move from where they are to a goal over a
// time, along an ease, optionally looping.
//
//   Tween::Scale(panel, 1.0f, 0.3f)->SetEase(Ease::OutBack)->SetUpdate(true)->OnComplete([this] { ... });
//   if (Tween::IsTweening(panel)) return;
//   Tween::Kill(panel);
//
// Every tween has a target (a Transform, a picture, a label, a group, a
// material...): Kill(target) and IsTweening(target) look tweens up by it, and
// a tween whose target has been destroyed stops without calling back.
//
// Tweens run in the frame loop after Update and the frame's timed sequences
// (the TweenManager module's AfterUpdate). A tween made during a frame takes
// its first step in that frame; its start value is read at that first step
// (after its delay), so set the target up before or right after starting it.
// Game-time tweens (the default) follow the time scale; SetUpdate(true) runs
// a tween on real time, so it plays while the game is paused.
//
// Tweens and sequences live in pools reserved by SetCapacity (start-up
// reserves 500 and 150); starting one does not allocate while the pool has
// room. A completion callback small enough for std::function's inline buffer
// (a lambda capturing a pointer or two) does not allocate either.
//
// Handles are index + generation: once a tween completes or is killed its
// handle goes stale and every call on it does nothing, so a completed or
// killed tween never calls back twice.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/tween/Ease.h"

namespace Engine {

class Transform;
class RectTransform;
class Image;
class Label;
class CanvasGroup;
class Material;
class MeshRenderer;
class SpriteRenderer;

// Restart: every loop runs from the start value again. Yoyo: every other loop
// runs backwards. Incremental: every loop continues from where the last one
// ended (a spin of 360 degrees keeps turning).
enum class LoopType { Restart = 0, Yoyo = 1, Incremental = 2 };
const EnumInfo& DescribeEnum(LoopType);

// Absolute rotations: Fast takes the shortest way round on each axis,
// FastBeyond360 goes literally from the current angles to the given ones.
// Relative rotations (SetRelative) always turn by the full amount.
enum class RotateMode { Fast = 0, FastBeyond360 = 1 };

class TweenHandle {
 public:
  TweenHandle() = default;
  // Chaining with -> on a handle returned by value reads like the usual
  // tween libraries; '.' works as well.
  TweenHandle* operator->() { return this; }

  // Running or waiting for its delay (false once completed or killed).
  bool IsActive() const;
  TweenHandle& SetEase(Ease ease, float overshoot = kDefaultOvershoot);
  // loops: number of runs in all, -1 for endless; 0 and 1 both mean once.
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: real (unscaled) time; false (default): game time.
  TweenHandle& SetUpdate(bool unscaledTime);
  TweenHandle& SetDelay(float seconds);
  // The goal is an offset from the start value instead of an absolute value.
  TweenHandle& SetRelative(bool relative = true);
  // Runs once, after the last step; not when killed or when the target dies.
  TweenHandle& OnComplete(std::function<void()> callback);
  // Runs after every step that changed the value.
  TweenHandle& OnUpdate(std::function<void()> callback);
  // Stops it where it is; with complete = true it jumps to its end value
  // and calls its completion callback first.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  // Seconds of the whole tween (delay + every loop); -1 for endless loops.
  float FullDuration() const;

  uint32_t index() const { return _index; }
  uint32_t generation() const { return _generation; }

 private:
  friend class TweenManager;
  TweenHandle(uint32_t index, uint32_t generation) : _index(index), _generation(generation) {}
  uint32_t _index = 0;
  uint32_t _generation = 0;
};

// A timeline of tweens and callbacks. Tweens added to a sequence are driven
// by it (their own SetUpdate is ignored) and die with it.
class TweenSequence {
 public:
  TweenSequence() = default;
  TweenSequence* operator->() { return this; }

  bool IsActive() const;
  // Starts `tween` when everything appended so far has ended.
  TweenSequence& Append(TweenHandle tween);
  // Starts `tween` together with the last appended one.
  TweenSequence& Join(TweenHandle tween);
  // Starts `tween` at `atSeconds` from the start of the sequence.
  TweenSequence& Insert(float atSeconds, TweenHandle tween);
  TweenSequence& AppendInterval(float seconds);
  TweenSequence& AppendCallback(std::function<void()> callback);
  // Restart loops only; -1 for endless.
  TweenSequence& SetLoops(int loops);
  TweenSequence& SetUpdate(bool unscaledTime);
  TweenSequence& OnComplete(std::function<void()> callback);
  void Kill();
  float Duration() const;

 private:
  friend class TweenManager;
  TweenSequence(uint32_t index, uint32_t generation) : _index(index), _generation(generation) {}
  uint32_t _index = 0;
  uint32_t _generation = 0;
};

namespace detail {
// How a tween reads and writes its target; one static table per kind of
// value. dims: how many of the four floats are used.
struct TweenAccessor {
  int dims;
  Vec4 (*get)(Object* target);
  void (*set)(Object* target, const Vec4& value);
  bool rotation = false;  // Euler angles in degrees
};
TweenHandle StartTween(Object* target, const TweenAccessor* accessor, const Vec4& to, float duration);
}  // namespace detail

namespace Tween {
// Transforms.
TweenHandle Scale(Transform* target, const Vec3& to, float duration);
TweenHandle Scale(Transform* target, float to, float duration);
TweenHandle Move(Transform* target, const Vec3& to, float duration);  // world position
TweenHandle LocalMove(Transform* target, const Vec3& to, float duration);
TweenHandle Rotate(Transform* target, const Vec3& eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
TweenHandle LocalRotate(Transform* target, const Vec3& eulerDegrees, float duration,
                        RotateMode mode = RotateMode::Fast);
// Interface elements (defined with the interface toolkit).
TweenHandle AnchorPos(RectTransform* target, const Vec2& to, float duration);
TweenHandle ColorTo(Image* target, const Color& to, float duration);
TweenHandle ColorTo(Label* target, const Color& to, float duration);
TweenHandle Fade(Image* target, float alpha, float duration);
TweenHandle Fade(Label* target, float alpha, float duration);
TweenHandle Fade(CanvasGroup* target, float alpha, float duration);
// Rendering colours: a renderer's own colour override (the shared material
// stays as it is) or a shared material itself.
TweenHandle ColorTo(MeshRenderer* target, const Color& to, float duration);
TweenHandle ColorTo(SpriteRenderer* target, const Color& to, float duration);
TweenHandle ColorTo(Material* target, const Color& to, float duration);
TweenHandle Fade(MeshRenderer* target, float alpha, float duration);
TweenHandle Fade(SpriteRenderer* target, float alpha, float duration);
TweenHandle Fade(Material* target, float alpha, float duration);
// Anything else (a shader property, a counter): a getter and a setter.
// `target` (may be null) is what Kill and IsTweening know it by and whose
// destruction stops it. Storing the two functions may allocate.
TweenHandle To(Object* target, std::function<float()> getter, std::function<void(float)> setter, float to,
               float duration);
TweenHandle To(Object* target, std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& to,
               float duration);

TweenSequence NewSequence();

// Kills every tween (and every sequence holding a tween) of `target`;
// returns how many. complete = true jumps them to their ends and calls back.
int Kill(const Object* target, bool complete = false);
bool IsTweening(const Object* target);
void KillAll();
// Reserves room for this many tweens and sequences at once.
void SetCapacity(int tweens, int sequences);
int ActiveCount();
}  // namespace Tween

}  // namespace Engine
