#pragma once
// Timed sequences: C++20 coroutines that the frame loop resumes.
//
//   Sequence Blink(Picture* p) {
//     p->SetAlpha(1);
//     co_await WaitSeconds(0.5f);      // game time (stands still at scale 0)
//     co_await WaitRealSeconds(0.5f);  // unscaled time
//     co_await NextFrame();            // resumes after Update next frame
//     co_await EndOfFrame();           // resumes after rendering this frame
//     co_await WaitUntil([&] { return ready; });
//     co_await OtherSequence();        // runs a nested sequence to its end
//   }
//   SequenceHandle h = component->StartSequence(Blink(p));
//
// A sequence is owned by the component that started it and ends when that
// component is disabled or destroyed. Waits are resumed in these phases of a
// frame: after Update (seconds, frames, conditions, other sequences) and
// after rendering (end of frame).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>
#include "engine/Coroutine.h"

namespace Engine {

struct SequenceEntry;

class [[nodiscard]] Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    SequenceEntry* entry = nullptr;
    Handle parent;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // Frames come from a recycling pool so that starting sequences in play
    // does not touch the heap once warmed up.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
  };

  Sequence() = default;
  Sequence(Sequence&& o) noexcept : _h(o._h) { o._h = {}; }
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  bool Valid() const { return static_cast<bool>(_h); }

  // Awaiting a sequence runs it nested, to its end.
  bool await_ready() const noexcept { return !_h || _h.done(); }
  std::coroutine_handle<> await_suspend(Handle awaiting);
  void await_resume() const noexcept {}

 private:
  friend class SequenceScheduler;
  explicit Sequence(Handle h) : _h(h) {}
  Handle _h;
};

// Identifies a started sequence; stays valid (and reads as not running) after
// the sequence ends.
struct SequenceHandle {
  uint64_t id = 0;
  bool IsRunning() const;
  explicit operator bool() const { return id != 0; }
  bool operator==(const SequenceHandle&) const = default;
};

enum class WaitKind : uint8_t { None, GameTime, RealTime, NextFrame, EndOfFrame, Until, Sequence };

struct WaitSeconds {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitRealSeconds {
  float seconds;
  explicit WaitRealSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

// Checked once per frame after Update, starting with the next frame.
struct WaitUntil {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};

// Waits for a sequence started elsewhere to end.
struct WaitFor {
  SequenceHandle handle;
  explicit WaitFor(SequenceHandle h) : handle(h) {}
  bool await_ready() const noexcept { return !handle.IsRunning(); }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

class Component;

struct SequenceEntry {
  uint64_t id = 0;
  Component* owner = nullptr;
  Sequence root;
  Sequence::Handle leaf;
  WaitKind wait = WaitKind::None;
  double until = 0;
  int64_t frame = 0;
  uint64_t waitFor = 0;
  std::function<bool()> predicate;
  bool finished = false;
  bool stopped = false;
  bool running = false;
  std::exception_ptr error;
};

// Resumes the sequences of one runtime. Owned by the runtime; reached through
// SequenceScheduler::Current().
class SequenceScheduler {
 public:
  explicit SequenceScheduler(bool makeCurrent = true);
  ~SequenceScheduler();

  static SequenceScheduler& Current();

  SequenceHandle Start(Component* owner, Sequence sequence);
  void Stop(SequenceHandle handle);
  void StopAllOwnedBy(Component* owner);
  bool IsRunning(SequenceHandle handle) const;

  // Frame phases.
  void RunAfterUpdate();
  void RunEndOfFrame();

  size_t ActiveCount() const;
  void StopAll();

 private:
  void Resume(SequenceEntry* e);
  void Release(SequenceEntry* e);
  void Compact();
  SequenceEntry* Find(uint64_t id) const;

  std::vector<SequenceEntry*> _entries;
  std::vector<SequenceEntry*> _free;
  size_t _made = 0;  // entries ever made: both lists keep room for all of them
  uint64_t _nextId = 1;
  int _walkDepth = 0;
  bool _dirty = false;
};

}  // namespace Engine
