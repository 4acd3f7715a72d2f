/*
 * Runs coroutines from the frame loop. Start gives a coroutine a SequenceEntry and runs it at once
 * up to its first wait; each wait writes what it waits for into that entry, and RunAfterUpdate or
 * RunEndOfFrame later resumes the entry's leaf, the innermost nested coroutine. A stopped or
 * finished sequence loses its frames as soon as it is not running, but its entry leaves the list
 * only in Compact, between walks. Coroutine frames and entries are both recycled.
 */
#include "engine/Sequence.h"

#include <algorithm>
#include <new>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace Engine {

// ---- frame pool ----------------------------------------------------------
namespace {
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 64;  // frames up to 4 KiB are recycled

struct FramePool {
  std::vector<void*> free[kClasses];
  std::size_t made[kClasses] = {};  // frames of each class ever made (live or free)
  ~FramePool() {
    for (auto& list : free)
      for (void* p : list) ::operator delete(p);
  }
};
FramePool& Pool() {
  static FramePool pool;
  return pool;
}
// Rounds up to whole 64-byte steps: 64 bytes gives class 1, 65 gives class 2. Class 63 is the last
// one pooled, so the largest recycled frame has 63 * 64 = 4032 bytes.
std::size_t ClassOf(std::size_t size) { return (size + kClassSize - 1) / kClassSize; }

SequenceScheduler* g_current = nullptr;
}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  std::size_t c = ClassOf(size);
  if (c < kClasses) {
    auto& list = Pool().free[c];
    if (!list.empty()) {
      void* p = list.back();
      list.pop_back();
      return p;
    }
    // The free list grows here, with the new frame, so that giving a frame
    // back never allocates.
    std::size_t& made = Pool().made[c];
    // No more than `made` frames of a class can be free together, so room for that many is enough.
    // The first frame reserves 2 places, the third reserves 6.
    if (++made > list.capacity()) list.reserve(2 * made);
    // The full class size, not `size`: a later frame of another size in the same class may get
    // this block.
    return ::operator new(c* kClassSize);
  }
  return ::operator new(size);
}

void Sequence::promise_type::operator delete(void* p, std::size_t size) {
  std::size_t c = ClassOf(size);
  if (c < kClasses) {
    Pool().free[c].push_back(p);
    return;
  }
  ::operator delete(p);
}

// The exception is parked in the entry so that Resume can release the sequence before throwing it
// on. A coroutine without an entry throws straight out of resume().
void Sequence::promise_type::unhandled_exception() {
  if (entry) entry->error = std::current_exception();
  else throw;
}

// ---- Sequence ------------------------------------------------------------
Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (_h) _h.destroy();
    _h = o._h;
    o._h = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (_h) _h.destroy();
}

// The nested coroutine shares its parent's entry and becomes the leaf, so a wait inside it is
// recorded there and the scheduler resumes it directly. Returning its handle starts it at once.
std::coroutine_handle<> Sequence::await_suspend(Handle awaiting) {
  promise_type& p = _h.promise();
  p.entry = awaiting.promise().entry;
  p.parent = awaiting;
  if (p.entry) p.entry->leaf = _h;
  return _h;
}

// A nested coroutine hands control back to its parent. The root marks the entry finished and
// returns to Resume, which destroys the frame; it cannot be destroyed here, while it is still
// being left.
std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    if (p.entry) p.entry->leaf = p.parent;
    return p.parent;
  }
  if (p.entry) p.entry->finished = true;
  return std::noop_coroutine();
}

// ---- waits ---------------------------------------------------------------
static SequenceEntry& EntryOf(Sequence::Handle h) { return *h.promise().entry; }

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  SequenceEntry& e = EntryOf(h);
  e.wait = WaitKind::GameTime;
  // An absolute deadline: 0.5 seconds asked for at 10.0 is due in the first pass at or after 10.5.
  // Zero still waits for a pass, since await_ready is false.
  e.until = Time::timeAsDouble() + seconds;
}

void WaitRealSeconds::await_suspend(Sequence::Handle h) const {
  SequenceEntry& e = EntryOf(h);
  e.wait = WaitKind::RealTime;
  e.until = Time::unscaledTimeAsDouble() + seconds;
}

void NextFrame::await_suspend(Sequence::Handle h) const {
  SequenceEntry& e = EntryOf(h);
  e.wait = WaitKind::NextFrame;
  e.frame = Time::frameCount();
}

void EndOfFrame::await_suspend(Sequence::Handle h) const {
  SequenceEntry& e = EntryOf(h);
  e.wait = WaitKind::EndOfFrame;
  e.frame = Time::frameCount();
}

void WaitUntil::await_suspend(Sequence::Handle h) {
  SequenceEntry& e = EntryOf(h);
  e.wait = WaitKind::Until;
  e.frame = Time::frameCount();
  // Kept in the entry until Resume clears it, just before the coroutine goes on.
  e.predicate = std::move(predicate);
}

void WaitFor::await_suspend(Sequence::Handle h) const {
  SequenceEntry& e = EntryOf(h);
  e.wait = WaitKind::Sequence;
  e.waitFor = handle.id;
  e.frame = Time::frameCount();
}

bool SequenceHandle::IsRunning() const { return id != 0 && SequenceScheduler::Current().IsRunning(*this); }

// ---- scheduler -----------------------------------------------------------
SequenceScheduler::SequenceScheduler(bool makeCurrent) {
  if (makeCurrent) g_current = this;
  // Room for a busy scene's sequences (every block returning to its pool
  // holds one for a second), so that starting one seldom allocates.
  constexpr size_t kWarm = 64;
  _entries.reserve(4 * kWarm);
  _free.reserve(4 * kWarm);
  for (size_t i = 0; i < kWarm; ++i) _free.push_back(new SequenceEntry());
  _made = kWarm;
}

SequenceScheduler::~SequenceScheduler() {
  StopAll();
  Compact();
  for (SequenceEntry* e : _free) delete e;
  if (g_current == this) g_current = nullptr;
}

SequenceScheduler& SequenceScheduler::Current() {
  if (g_current) return *g_current;
  // Built with false so that it does not make itself current.
  static SequenceScheduler fallback(false);  // only reached outside a runtime
  return fallback;
}

SequenceEntry* SequenceScheduler::Find(uint64_t id) const {
  for (SequenceEntry* e : _entries)
    if (e->id == id) return e;
  return nullptr;
}

bool SequenceScheduler::IsRunning(SequenceHandle handle) const {
  SequenceEntry* e = Find(handle.id);
  return e && !e->finished && !e->stopped;
}

size_t SequenceScheduler::ActiveCount() const {
  size_t n = 0;
  for (SequenceEntry* e : _entries) n += (!e->finished && !e->stopped) ? 1 : 0;
  return n;
}

SequenceHandle SequenceScheduler::Start(Component* owner, Sequence sequence) {
  if (!sequence.Valid()) return {};
  SequenceEntry* e;
  if (!_free.empty()) {
    e = _free.back();
    _free.pop_back();
  } else {
    e = new SequenceEntry();
    // The lists grow with the entry, not later when it is queued or freed.
    if (++_made > _free.capacity()) _free.reserve(2 * _made);
    if (_made > _entries.capacity()) _entries.reserve(2 * _made);
  }
  // Ids are not reused though entries are, so an old handle cannot match the sequence that later
  // takes over its entry.
  e->id = _nextId++;
  e->owner = owner;
  e->root = std::move(sequence);
  e->leaf = e->root._h;
  e->root._h.promise().entry = e;
  e->wait = WaitKind::None;
  e->finished = e->stopped = e->running = false;
  e->error = nullptr;
  if (owner) ++owner->_sequenceCount;
  // Listed before the first run, so that the sequence can be found by its id, and stopped, while
  // it runs.
  _entries.push_back(e);
  SequenceHandle handle{e->id};
  Resume(e);
  return handle;
}

// Runs the leaf to its next wait or its end. An error is thrown on to the caller of Start or of
// the frame phase, after the release; in a phase the remaining entries then wait for the next
// pass.
void SequenceScheduler::Resume(SequenceEntry* e) {
  e->running = true;
  e->wait = WaitKind::None;
  e->predicate = nullptr;
  ++_walkDepth;
  e->leaf.resume();
  --_walkDepth;
  e->running = false;
  if (e->error) {
    std::exception_ptr error = e->error;
    e->error = nullptr;
    e->stopped = true;
    Release(e);
    std::rethrow_exception(error);
  }
  if (e->finished || e->stopped) Release(e);
}

void SequenceScheduler::Release(SequenceEntry* e) {
  if (!e->root.Valid()) return;  // already released
  if (e->owner) {
    --e->owner->_sequenceCount;
    e->owner = nullptr;
  }
  e->predicate = nullptr;
  // `dying` is destroyed at the closing brace, after the flags are set. Destructors in the frame
  // that call Stop again therefore find a finished entry with no root.
  Sequence dying = std::move(e->root);  // destroys the frames (and nested ones)
  e->finished = true;
  _dirty = true;
}

void SequenceScheduler::Stop(SequenceHandle handle) {
  SequenceEntry* e = Find(handle.id);
  if (!e || e->finished || e->stopped) return;
  e->stopped = true;
  // A running coroutine's frame must not be destroyed under it. One that stops itself goes on to
  // its next suspension, and Resume releases it then.
  if (!e->running) Release(e);
}

void SequenceScheduler::StopAllOwnedBy(Component* owner) {
  if (!owner || owner->_sequenceCount == 0) return;
  // By index, with the size read anew: destructors run by Release may start sequences and so grow
  // the list.
  for (size_t i = 0; i < _entries.size(); ++i) {
    SequenceEntry* e = _entries[i];
    if (e->owner != owner || e->finished || e->stopped) continue;
    e->stopped = true;
    if (!e->running) Release(e);
    if (owner->_sequenceCount == 0) break;
  }
}

void SequenceScheduler::StopAll() {
  for (size_t i = 0; i < _entries.size(); ++i) {
    SequenceEntry* e = _entries[i];
    if (e->finished || e->stopped) continue;
    e->stopped = true;
    if (!e->running) Release(e);
  }
}

void SequenceScheduler::RunAfterUpdate() {
  const int64_t frame = Time::frameCount();
  const double now = Time::timeAsDouble();
  const double realNow = Time::unscaledTimeAsDouble();
  // Sequences started during the pass lie beyond n and are first looked at next frame; Start has
  // already run them to their first wait.
  const size_t n = _entries.size();
  for (size_t i = 0; i < n; ++i) {
    SequenceEntry* e = _entries[i];
    if (e->finished || e->stopped || e->running) continue;
    bool due = false;
    switch (e->wait) {
      case WaitKind::GameTime: due = now >= e->until; break;
      case WaitKind::RealTime: due = realNow >= e->until; break;
      case WaitKind::NextFrame: due = frame > e->frame; break;
      case WaitKind::Until: due = frame > e->frame && e->predicate && e->predicate(); break;
      case WaitKind::Sequence: {
        SequenceEntry* target = Find(e->waitFor);
        // A missing target has ended and been compacted away. If the target ends earlier in this
        // pass the waiter goes on in the same pass, but a target later in the list delays it by a
        // frame.
        due = !target || target->finished || target->stopped;
        break;
      }
      default: break;
    }
    if (due) Resume(e);
  }
  Compact();
}

void SequenceScheduler::RunEndOfFrame() {
  const int64_t frame = Time::frameCount();
  const size_t n = _entries.size();
  for (size_t i = 0; i < n; ++i) {
    SequenceEntry* e = _entries[i];
    if (e->finished || e->stopped || e->running) continue;
    // A wait made before rendering ends in the same frame. One made during this pass ends next
    // frame, as its entry has already been visited.
    if (e->wait == WaitKind::EndOfFrame && e->frame <= frame) Resume(e);
  }
  Compact();
}

// Entries must not move while a coroutine is being resumed, because the passes walk the list by
// index; _dirty stays set until a later call can do the work.
void SequenceScheduler::Compact() {
  if (!_dirty || _walkDepth > 0) return;
  _dirty = false;
  auto it = std::remove_if(_entries.begin(), _entries.end(), [this](SequenceEntry* e) {
    if (!e->root.Valid() && !e->running) {
      e->leaf = {};
      _free.push_back(e);
      return true;
    }
    return false;
  });
  _entries.erase(it, _entries.end());
}

}  // namespace Engine
