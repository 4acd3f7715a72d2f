/*
 * Runs submitted jobs in order on one background thread, or inline in synchronous mode and in the
 * browser build. Submit starts the thread with the first queued job, and again after a Shutdown;
 * the queue and flags are shared under the worker's mutex. Shutdown sets stop and joins, and the
 * loop returns only once the queue is empty.
 */
#include "engine/TaskPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/platform/Web.h"

namespace Engine {

namespace {
struct Worker {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::function<void()>> jobs;
  std::thread thread;
  bool stop = false;
  bool running = false;

  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return stop || !jobs.empty(); });
        if (jobs.empty()) return;  // stop requested and nothing left
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs with the mutex released, so a long job does not block Submit.
      job();
    }
  }
};
Worker& W() {
  static Worker w;
  return w;
}
std::atomic<bool> g_sync{false};
}  // namespace

void TaskPool::SetSynchronous(bool value) { g_sync = value; }
bool TaskPool::IsSynchronous() { return g_sync; }

void TaskPool::Submit(std::function<void()> job) {
  // The browser build has no threads (see docs/web.md): work runs inline.
  if (g_sync || Web::kBrowser) {
    job();
    return;
  }
  Worker& w = W();
  std::lock_guard lock(w.mutex);
  if (!w.running) {
    w.stop = false;
    w.running = true;
    w.thread = std::thread([&w] { w.Loop(); });
  }
  w.jobs.push_back(std::move(job));
  w.cv.notify_one();
}

void TaskPool::Shutdown() {
  Worker& w = W();
  {
    std::lock_guard lock(w.mutex);
    if (!w.running) return;
    w.stop = true;
  }
  w.cv.notify_all();
  w.thread.join();
  std::lock_guard lock(w.mutex);
  w.running = false;
}

}  // namespace Engine
