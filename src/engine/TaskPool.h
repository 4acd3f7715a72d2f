#pragma once
// Runs computations on a worker thread; the main thread polls for the result
// once per frame. A task only reads the data it was given and writes its one
// result; there are no other locks. A task whose work throws completes as
// failed, with the exception's message, instead of ending the process. In synchronous mode (repeatable runs with
// --fixed-dt, and tests) and in the browser build (no threads there) a task
// runs to completion inside Run().
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace Engine {

class TaskPool {
 public:
  template <class T> class Task;

  template <class F> static Task<std::invoke_result_t<F>> Run(F work) {
    using T = std::invoke_result_t<F>;
    auto state = std::make_shared<typename Task<T>::State>();
    Submit([state, work = std::move(work)]() mutable {
      try {
        state->value.emplace(work());
      } catch (const std::exception& e) {
        state->error = e.what();
        state->failed = true;
      } catch (...) {
        state->error = "unknown failure";
        state->failed = true;
      }
      state->done.store(true, std::memory_order_release);
    });
    return Task<T>(state);
  }

  template <class T> class Task {
   public:
    struct State {
      std::optional<T> value;
      std::string error;
      bool failed = false;
      std::atomic<bool> done{false};
    };
    Task() = default;
    explicit Task(std::shared_ptr<State> s) : _state(std::move(s)) {}
    bool Valid() const { return _state != nullptr; }
    bool IsCompleted() const { return _state && _state->done.load(std::memory_order_acquire); }
    // Only after IsCompleted(): whether the work threw, and its message.
    bool Failed() const { return _state->failed; }
    const std::string& Error() const { return _state->error; }
    // Only after IsCompleted() and when not Failed().
    T& Result() const { return *_state->value; }

   private:
    std::shared_ptr<State> _state;
  };

  static void SetSynchronous(bool value);
  static bool IsSynchronous();
  // Waits for queued work and stops the worker (at exit; tests).
  static void Shutdown();

 private:
  static void Submit(std::function<void()> job);
};

}  // namespace Engine
