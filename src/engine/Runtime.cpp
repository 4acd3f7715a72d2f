#include "engine/Runtime.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/AllocCounter.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/FileSystem.h"
#include "engine/Input.h"
#include "engine/LayerMask.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/TaskPool.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/platform/Web.h"
#include "engine/platform/Window.h"
#include "engine/record/ReplayPlayer.h"
#include "engine/record/SessionRecorder.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Engine {

namespace {
Runtime* g_runtime = nullptr;

std::vector<ModuleFactory>& Factories() {
  static std::vector<ModuleFactory> f;
  return f;
}

// Seconds on a monotonic clock, so a change of the system time cannot make a frame delta jump or
// go negative.
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string ExecutableDir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : p.parent_path().string();
}

#ifdef __EMSCRIPTEN__
// The state of the browser's frame loop: the runtime it owns and its clocks.
struct BrowserLoop {
  std::unique_ptr<Runtime> runtime;
  double last = 0, start = 0, simulated = 0, lastReport = 0;
  bool first = true;
  bool shown = false;
  bool idle = false;  // the last frame asked for the idle rate
};
#endif

// Whether this executable lies in the build tree it was built in: only then
// are the source and generated folders compiled into it searched. A moved or
// installed executable reads only what sits next to it, never whatever
// happens to be at those build paths on another machine.
bool InBuildTree(const std::string& exeDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path build = fs::weakly_canonical(fs::path(CUBEDRIVE_GENERATED_ASSETS).parent_path(), ec);
  if (ec) return false;
  const fs::path exe = fs::weakly_canonical(exeDir, ec);
  if (ec) return false;
  // Compares whole path parts: with a build folder /a/build, /a/build/bin matches, while /a/build2
  // fails at its last name, which a plain text prefix test would let through.
  auto b = build.begin(), e = exe.begin();
  for (; b != build.end(); ++b, ++e)
    if (e == exe.end() || *b != *e) return false;
  return true;
}

// The asset roots: --assets (or assets/ next to the executable), then the
// generated assets (generated/ next to the executable); the build's own
// folders stand in for either only when running from the build tree.
std::vector<std::string> AssetRoots(const RuntimeOptions& o) {
  namespace fs = std::filesystem;
  const std::string exeDir = ExecutableDir();
  const bool inBuild = InBuildTree(exeDir);
  auto pick = [&](const std::string& given, const char* beside, const char* compiled) {
    if (!given.empty()) return given;
    std::string here = exeDir + "/" + beside;
    std::error_code ec;
    if (fs::is_directory(here, ec) || !inBuild) return here;
    return std::string(compiled);
  };
  return {pick(o.assetsDir, "assets", CUBEDRIVE_SOURCE_ASSETS),
          pick(o.generatedAssetsDir, "generated", CUBEDRIVE_GENERATED_ASSETS)};
}

// Whether `path` is `dir` or lies under it, with links and ".." resolved.
bool IsWithin(const std::string& path, const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  const fs::path d = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  if (ec || d.empty()) return false;
  auto pi = p.begin();
  for (auto di = d.begin(); di != d.end(); ++di, ++pi) {
    if (di->empty()) continue;  // a trailing slash
    if (pi == p.end() || *pi != *di) return false;
  }
  return true;
}

// SIGINT and SIGTERM ask the running frame loop to quit, as closing the
// window does, so components get OnApplicationQuit and everything is saved.
// A second signal while quitting ends the process at once, and so does the
// first when the quit has not come within kQuitGraceSeconds (a frame or a
// load that never ends would otherwise never see the request).
constexpr unsigned kQuitGraceSeconds = 5;
volatile std::sig_atomic_t g_signalled = 0;  // the signal asked for, 0 before
struct sigaction g_oldInt, g_oldTerm, g_oldAlarm;

void EndBySignal(int sig) {
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void OnSignal(int sig) {
  if (g_signalled) {
    EndBySignal(sig);
    return;
  }
  g_signalled = sig;
  alarm(kQuitGraceSeconds);
}

void OnQuitOverdue(int) { EndBySignal(g_signalled ? g_signalled : SIGTERM); }

void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &g_oldInt);
  sigaction(SIGTERM, &sa, &g_oldTerm);
  sa.sa_handler = OnQuitOverdue;
  sigaction(SIGALRM, &sa, &g_oldAlarm);
}

void RestoreSignalHandlers() {
  alarm(0);
  sigaction(SIGINT, &g_oldInt, nullptr);
  sigaction(SIGTERM, &g_oldTerm, nullptr);
  sigaction(SIGALRM, &g_oldAlarm, nullptr);
}
}  // namespace

ModuleRegistrar::ModuleRegistrar(std::string name, int order, std::function<std::unique_ptr<Module>(Runtime&)> create) {
  Factories().push_back({std::move(name), order, std::move(create)});
}
const std::vector<ModuleFactory>& ModuleRegistrar::All() { return Factories(); }

Runtime* Runtime::Current() { return g_runtime; }

std::string Runtime::RefusedOutputPath(const RuntimeOptions& o) {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--event-log", &o.eventLog}, {"--digest", &o.digest}, {"--screenshot", &o.screenshot}};
  for (const auto& [flag, path] : outputs) {
    if (path->empty()) continue;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && IsWithin(*path, self.string())) return std::string(flag) + " " + *path + " is the game's executable";
    const std::string& data = o.dataDir.empty() ? FileSystem::PersistentDataPath() : o.dataDir;
    if (IsWithin(*path, data))
      return std::string(flag) + " " + *path + " lies in the data directory " + data +
             ", where it would replace the player's saves";
    for (const std::string& root : AssetRoots(o))
      if (IsWithin(*path, root)) return std::string(flag) + " " + *path + " lies in the designer data under " + root;
  }
  return "";
}

Runtime::Runtime(RuntimeOptions options) : _options(std::move(options)) {
  _previous = g_runtime;
  g_runtime = this;
  Log::SetLevel(_options.logLevel);

  // Recorded play: a session that is recorded or replayed is seeded (a
  // seed picked from the clock when none was given, kept in the recording)
  // and runs its tasks inline, so that their results land on the same frame.
  const bool recording = !_options.replay && (!_options.record.empty() || _options.keepSession);
  if (_options.replay) _replay = std::make_unique<ReplayPlayer>(_options.replay);
  if (recording && !_options.seeded) {
    uint64_t clock = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    _options.seeded = true;
    _options.seed = (clock ^ (clock >> 29) ^ static_cast<uint64_t>(getpid()) << 40) % 1000000000000ull;
  }

  // Clocks and randomness.
  Time::s = Time::State{};
  Time::SetFixedDeltaTime(1.0f / 60.0f);
  Random::SetSeeded(_options.seeded, _options.seed);
  TaskPool::SetSynchronous(_options.fixedDt > 0 || recording || _replay);
  Input::Reset();
  Application::SetIdleScreen(false);
  if (const char* v = std::getenv("CUBEDRIVE_REDRAW_ALWAYS")) Application::SetRedrawAlways(*v && *v != '0');
  Screen::SetSize(_options.windowWidth, _options.windowHeight);

  // Files.
  if (!_options.dataDir.empty()) FileSystem::SetPersistentDataPath(_options.dataDir);
  Assets::SetRoots(AssetRoots(_options));
  if (_replay) _replay->CheckMatches(_options.replayAnyway);
  // Before anything reads the saves: the recording keeps them as they are.
  if (recording) _recorder = std::make_unique<SessionRecorder>(_options, _options.record);
  Prefs::Load();
  LoadLayers();

  // Before any module: SDL then leaves the handlers to us in every mode.
  if (!_previous) {
    g_signalled = 0;
    InstallSignalHandlers();
  }

  if (_options.countAllocs) {
    // Reserved up front: the sample store must not count as the game's allocation.
    _frameAllocs.reserve(1 << 16);
    if (const char* trace = std::getenv("CUBEDRIVE_ALLOC_TRACE")) {
      // "FRAME" or "FRAME:COUNT" (200 backtraces unless told).
      char* end = nullptr;
      _allocTraceFrame = std::strtoll(trace, &end, 10);
      if (end && *end == ':') _allocTraceCount = static_cast<int>(std::strtol(end + 1, nullptr, 10));
    }
    AllocCounter::SetEnabled(true);
  }

  _scheduler = std::make_unique<SequenceScheduler>();
  _scene = std::make_unique<Scene>(_options.scene);
  Scene::SetCurrent(_scene.get());

  std::vector<ModuleFactory> factories = Factories();
  std::stable_sort(factories.begin(), factories.end(),
                   [](const ModuleFactory& a, const ModuleFactory& b) { return a.order < b.order; });
  for (const ModuleFactory& f : factories)
    if (auto m = f.create(*this)) _modules.push_back(std::move(m));
  for (auto& m : _modules) m->Start();
  // The screen the session was recorded on, whatever the window here is.
  if (_replay) Screen::SetSize(_replay->recording().info.screenWidth, _replay->recording().info.screenHeight);
  if (_recorder) _recorder->Start();
}

Runtime::~Runtime() {
  _recorder.reset();  // a session that did not end through Run ends here
  for (auto& m : _modules) m->Shutdown();
  _scene->DestroyAll(true);
  _scheduler->StopAll();
  while (!_modules.empty()) _modules.pop_back();
  _scene.reset();
  Scene::SetCurrent(nullptr);
  _scheduler.reset();
  Prefs::Save();
  if (!_previous) RestoreSignalHandlers();
  g_runtime = _previous;
  if (_previous) Scene::SetCurrent(&_previous->scene());
}

// Without the file the reset names stay. A malformed file throws DataError, with the entries
// before the bad one already applied.
void Runtime::LoadLayers() {
  Layers::ResetNames();
  if (!Assets::Exists("engine/Layers.json")) return;
  nlohmann::json j;
  Assets::ReadJson("engine/Layers.json", j);
  std::string file = Assets::Find("engine/Layers.json");
  if (!j.is_object() || !j.contains("layers") || !j["layers"].is_object())
    throw DataError(file, "", "layers", "expected an object of layer number to name");
  for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it) {
    int layer = -1;
    const std::string& key = it.key();
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), layer);
    if (ec != std::errc() || end != key.data() + key.size()) layer = -1;  // "5x" or " 5" is no layer
    if (layer < 0 || layer > 31 || !it.value().is_string())
      throw DataError(file, "", "layers." + it.key(), "expected a layer number 0-31 with a name");
    Layers::SetName(layer, it.value().get<std::string>());
  }
}

void Runtime::LoadScene(const std::string& name) { LoadSceneFile(*_scene, name); }

void Runtime::Tick(float realDelta) {
  Time::State& t = Time::s;
  float unscaled = std::clamp(realDelta, 0.0f, t.maximumDeltaTime);
  ++t.frameCount;
  t.unscaledDeltaTime = unscaled;
  t.unscaledTime += unscaled;
  t.deltaTime = unscaled * t.timeScale;
  t.time += t.deltaTime;

  if (_replay) _replay->BeginFrame();
  for (auto& m : _modules) m->BeginFrame();
  if (_recorder) _recorder->FrameInput(realDelta);
  Input::BeginFrame();

  _scene->RunStarts();
  t.accumulator += t.deltaTime;
  // A float step may leave a sliver below one step: allow for rounding.
  while (t.timeScale > 0 && t.accumulator + 1e-7 >= t.fixedDeltaTime) {
    t.accumulator -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    _scene->RunFixedUpdate();
    for (auto& m : _modules) m->FixedStep(t.fixedDeltaTime);
    t.inFixedStep = false;
  }
  if (t.accumulator < 0) t.accumulator = 0;

  _scene->RunStarts();
  _scene->RunUpdate();
  _scheduler->RunAfterUpdate();
  for (auto& m : _modules) m->AfterUpdate();
  _scene->RunLateUpdate();
  for (auto& m : _modules) m->Render();
  _scheduler->RunEndOfFrame();
  _scene->FlushDestroyed();
  for (auto& m : _modules) m->EndFrame();
  if (Prefs::IsDirty()) Prefs::Save();
  if (_recorder) _recorder->FrameEnd(TakeFingerprint());
  if (_replay) _replay->FrameEnd();
}

bool Runtime::IdlePacing() {
  // A still screen with no recent input runs at the designer's idle rate.
  if (Input::anyEventThisFrame()) _lastInputTime = Time::unscaledTime();
  return Application::idleScreen() && !Application::redrawAlways() && Application::idleFrameRate() > 0 &&
         Time::unscaledTime() - _lastInputTime > Application::kIdleAfterInput;
}

void Runtime::Pace(double frameStart) {
  int fps = Application::targetFrameRate();
  if (IdlePacing()) fps = fps > 0 ? std::min(fps, Application::idleFrameRate()) : Application::idleFrameRate();
  if (fps <= 0) return;
  double target = frameStart + 1.0 / fps;
  double now = Now();
  if (now < target) std::this_thread::sleep_for(std::chrono::duration<double>(target - now));
}

int Runtime::Run() {
  double last = Now();
  double simulated = 0;
  double startReal = last;
  bool first = true;
  while (!_quit && !(_replay && _replay->Finished())) {
    double frameStart = Now();
    const int64_t allocsBefore = AllocCounter::Count();
    float dt = _options.fixedDt > 0 ? _options.fixedDt : (first ? 1.0f / 60.0f : static_cast<float>(frameStart - last));
    if (_replay) dt = _replay->NextDelta();
    first = false;
    last = frameStart;
    Tick(dt);
    simulated += dt;
    if (g_signalled) EndRun(EndReason::Signal);
    RecordFrame(frameStart, allocsBefore);
    if (_options.frames >= 0 && Time::frameCount() >= _options.frames) EndRun(EndReason::FrameLimit);
    double elapsed = _options.fixedDt > 0 || _replay ? simulated : Now() - startReal;
    if (_options.seconds >= 0 && elapsed >= _options.seconds) EndRun(EndReason::TimeLimit);
    if (_replay && _replay->Finished()) _quit = true;
    if (_quit) break;
    if (_replay) {
      // In a window, at the recorded pace (the frames before the part to
      // watch go as fast as they can).
      if (GetModule<Window>() && !_replay->FastForwarding()) {
        const double wait = frameStart + dt - Now();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
      }
    } else if (_options.fixedDt <= 0) {
      Pace(frameStart);
    }
  }
  if (_recorder) _recorder->Finish(_endReason);
  if (_replay) _replay->Report(Time::frameCount());
  SendApplicationQuit();
  if (_options.stats) PrintStats();
  return _exitCode;
}

// Kept for --stats only, and bounded: a long session must not grow without
// end (past the cap the oldest samples are overwritten).
void Runtime::RecordFrame(double frameStart, int64_t allocsBefore) {
  // Read before either store grows: a store's growth is not the frame's.
  const int64_t n = AllocCounter::Count() - allocsBefore;
  if (_options.stats) {
    const float ms = static_cast<float>((Now() - frameStart) * 1000.0);
    if (_frameTimes.size() < kMaxFrameSamples) _frameTimes.push_back(ms);
    else _frameTimes[_frameSampleCursor++ % kMaxFrameSamples] = ms;
  }
  if (_options.countAllocs) {
    const uint32_t c = static_cast<uint32_t>(std::min<int64_t>(n, UINT32_MAX));
    // The sample store is reserved up front; should it grow, that happens
    // after this frame's count was read, so it is no frame's allocation.
    if (_frameAllocs.size() < kMaxFrameSamples) _frameAllocs.push_back(c);
    else _frameAllocs[_allocSampleCursor++ % kMaxFrameSamples] = c;
    if (_allocTraceFrame >= 0 && Time::frameCount() == _allocTraceFrame) AllocCounter::SetTrace(_allocTraceCount);
    // Past the traced frame, each allocating frame is named in the trace too,
    // so that backtraces can be told apart by frame.
    if (_allocTraceFrame >= 0 && Time::frameCount() > _allocTraceFrame && c > 0)
      std::fprintf(stderr, "frame %lld: %u allocations\n", static_cast<long long>(Time::frameCount()), c);
  }
}

int Runtime::RunOwned(std::unique_ptr<Runtime> runtime) {
#ifdef __EMSCRIPTEN__
  auto* loop = new BrowserLoop{std::move(runtime)};
  loop->last = loop->start = loop->lastReport = Now();
  // 0 frames per second: the browser's animation frames pace the loop.
  emscripten_set_main_loop_arg(&Runtime::BrowserFrame, loop, 0, 1);
  return 0;  // not reached: the call above hands main's stack to the browser
#else
  return runtime->Run();
#endif
}

void Runtime::BrowserFrame(void* arg) {
#ifdef __EMSCRIPTEN__
  auto* loop = static_cast<BrowserLoop*>(arg);
  Runtime& rt = *loop->runtime;
  const RuntimeOptions& o = rt._options;
  try {
    double frameStart = Now();
    // The page's animation frames come at the display's rate: on a still
    // screen, frames between the idle rate's ticks are left out (input
    // waits for the next tick, at most one idle frame).
    if (!loop->first && o.fixedDt <= 0 && loop->idle &&
        frameStart - loop->last < 1.0 / Application::idleFrameRate() - 0.004)
      return;
    const int64_t allocsBefore = AllocCounter::Count();
    float dt = o.fixedDt > 0 ? o.fixedDt : (loop->first ? 1.0f / 60.0f : static_cast<float>(frameStart - loop->last));
    loop->first = false;
    loop->last = frameStart;
    rt.Tick(dt);
    Web::FrameMeasured(Time::frameCount(), (Now() - frameStart) * 1000.0);
    loop->idle = rt.IdlePacing();
    loop->simulated += dt;
    if (!loop->shown) {
      loop->shown = true;
      Web::FirstFrameShown();
    }
    rt.RecordFrame(frameStart, allocsBefore);
    if (o.stats) {
      // A page is seldom closed through the game: report as it goes.
      if (Now() - loop->lastReport >= 10) {
        loop->lastReport = Now();
        rt.PrintStats();
      }
    }
    if (o.frames >= 0 && Time::frameCount() >= o.frames) rt.EndRun(EndReason::FrameLimit);
    double elapsed = o.fixedDt > 0 ? loop->simulated : Now() - loop->start;
    if (o.seconds >= 0 && elapsed >= o.seconds) rt.EndRun(EndReason::TimeLimit);
    if (!rt._quit) return;
    emscripten_cancel_main_loop();
    if (rt._recorder) rt._recorder->Finish(rt._endReason);
    rt.SendApplicationQuit();
    if (o.stats) rt.PrintStats();
    delete loop;
    TaskPool::Shutdown();
    Log::Info("the game has ended");
    Web::ShowMessage("The game has ended. Reload the page to play again.");
  } catch (const DataError& e) {
    emscripten_cancel_main_loop();
    Log::Error(std::string("bad designer data: ") + e.what());
    Web::ShowMessage(std::string("The game stopped: bad designer data: ") + e.what());
  } catch (const std::exception& e) {
    emscripten_cancel_main_loop();
    Log::Error(std::string("fatal error: ") + e.what());
    Web::ShowMessage(std::string("The game stopped: ") + e.what());
  }
#else
  (void)arg;
#endif
}

void Runtime::EndRun(EndReason reason) {
  if (!_quit) _endReason = reason;
  _quit = true;
}

// Only records the request; the current frame still runs to its end. After several calls the last
// exit code counts.
void Runtime::RequestQuit(int exitCode) {
  _quit = true;
  _exitCode = exitCode;
}

void Runtime::SendApplicationPause(bool paused) {
  _scene->BroadcastApplicationPause(paused);
  if (Prefs::IsDirty()) Prefs::Save();
}

void Runtime::SendApplicationQuit() {
  if (_quitSent) return;
  _quitSent = true;
  _scene->BroadcastApplicationQuit();
  Prefs::Save();
}

// Picks the nearest rank without interpolation: with 101 samples, 0.99 gives index 0.99 * 100 =
// 99, the second largest value. Sorts a copy because overwriting the oldest sample relies on the
// order of _frameTimes.
double Runtime::FrameTimePercentile(double p) const {
  if (_frameTimes.empty()) return 0;
  std::vector<float> sorted = _frameTimes;
  std::sort(sorted.begin(), sorted.end());
  const size_t i = static_cast<size_t>(std::lround(std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1)));
  return sorted[i];
}

void Runtime::PrintStats() {
  std::printf("frames: %zu\n", _frameTimes.size());
  std::printf("frame time median: %.3f ms\n", FrameTimePercentile(0.5));
  std::printf("frame time p95: %.3f ms\n", FrameTimePercentile(0.95));
  std::printf("frame time p99: %.3f ms\n", FrameTimePercentile(0.99));
  // CUBEDRIVE_FRAME_TIMES=FILE: every frame's time too, "frame ms" a line,
  // to pick out a moment of play by the frames of its events.
  if (const char* path = std::getenv("CUBEDRIVE_FRAME_TIMES"); path && *path && !Web::kBrowser) {
    if (std::FILE* f = std::fopen(path, "w")) {
      // Past the cap the oldest samples were overwritten: the file starts
      // at the oldest kept.
      const size_t n = _frameTimes.size();
      const size_t first = n < kMaxFrameSamples ? 0 : _frameSampleCursor % kMaxFrameSamples;
      const int64_t firstFrame = Time::frameCount() - static_cast<int64_t>(n) + 1;
      for (size_t i = 0; i < n; ++i)
        std::fprintf(f, "%lld %.4f\n", static_cast<long long>(firstFrame) + static_cast<long long>(i),
                     static_cast<double>(_frameTimes[(first + i) % n]));
      std::fclose(f);
    }
  }
  if (_options.countAllocs && !_frameAllocs.empty()) {
    // The first second builds the scene and warms the pools: reported apart.
    const size_t warm = std::min<size_t>(60, _frameAllocs.size());
    uint64_t warmTotal = 0, total = 0, frames = 0, withAny = 0, max = 0;
    size_t maxAt = 0;
    for (size_t i = 0; i < _frameAllocs.size(); ++i) {
      const uint32_t n = _frameAllocs[i];
      if (i < warm) {
        warmTotal += n;
        continue;
      }
      total += n;
      ++frames;
      if (n) ++withAny;
      if (n > max) max = n, maxAt = i;
    }
    std::vector<uint32_t> sorted(_frameAllocs.begin() + static_cast<std::ptrdiff_t>(warm), _frameAllocs.end());
    std::sort(sorted.begin(), sorted.end());
    const uint32_t median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::printf(
        "allocations per frame: mean %.2f, median %u, max %llu (frame %zu), %.1f %% of frames allocate, "
        "%llu in the first %zu frames\n",
        frames ? static_cast<double>(total) / static_cast<double>(frames) : 0.0, median,
        static_cast<unsigned long long>(max), maxAt + 1,
        frames ? 100.0 * static_cast<double>(withAny) / static_cast<double>(frames) : 0.0,
        static_cast<unsigned long long>(warmTotal), warm);
  }
  for (auto& m : _modules) {
    std::string line = m->StatsReport();
    if (!line.empty()) std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
}

// ---- Application -------------------------------------------------------------
bool Application::isMobilePlatform() {
  std::string p = SDL_GetPlatform();
  return p == "Android" || p == "iOS";
}

void Application::Quit(int exitCode) {
  if (Runtime* r = Runtime::Current()) r->RequestQuit(exitCode);
}

namespace {
std::function<bool(const std::string&)>& UrlHandler() {
  static std::function<bool(const std::string&)> handler;
  return handler;
}
}  // namespace

bool Application::OpenURL(const std::string& url) {
  // An installed handler replaces SDL and its result is the answer. An empty one leaves the URL to
  // SDL, which returns 0 for success.
  if (const auto& handler = UrlHandler()) return handler(url);
  return SDL_OpenURL(url.c_str()) == 0;
}

void Application::SetOpenURLHandler(std::function<bool(const std::string&)> handler) {
  UrlHandler() = std::move(handler);
}

// An override of 0 counts too; only a negative one asks SDL, which reports megabytes.
int Application::systemMemorySize() { return s_memoryOverride >= 0 ? s_memoryOverride : SDL_GetSystemRAM(); }

}  // namespace Engine
