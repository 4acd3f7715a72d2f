#pragma once
// The runtime: one scene, its modules and the frame loop.
//
// A frame, in order:
//   1. clocks advance (game time scaled, capped after a long gap);
//   2. modules' BeginFrame (platform events), then Input applies the queue;
//   3. pending Start calls; 0..n fixed steps: FixedUpdate, then the modules'
//      FixedStep (physics steps and delivers contacts);
//   4. pending Start calls; Update; sequences due after Update;
//   5. modules' AfterUpdate (tweens, animation, particles);
//   6. LateUpdate; modules' Render;
//   7. end-of-frame sequences; deferred destroys; modules' EndFrame;
//      preferences written if they changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameOptions.h"
#include "engine/Log.h"
#include "engine/Module.h"
#include "engine/Scene.h"
#include "engine/Sequence.h"
#include "engine/record/Recording.h"

namespace Engine {

class ReplayPlayer;
class SessionRecorder;
struct Recording;

struct RuntimeOptions {
  bool headless = false;
  int64_t frames = -1;  // stop after this many frames (-1: no limit)
  double seconds = -1;  // stop after this much real (or simulated) time
  float fixedDt = 0;    // > 0: every frame advances exactly this much
  bool seeded = false;
  uint64_t seed = 0;
  std::string dataDir;    // "" = the platform's data directory
  std::string assetsDir;  // "" = assets next to the executable
  std::string generatedAssetsDir;
  std::string scene = "Main";
  int windowWidth = 540;
  int windowHeight = 960;
  std::string screenshot;  // PNG of the last frame
  bool stats = false;
  bool countAllocs = false;  // heap allocations per frame in the --stats report
  std::string eventLog;
  std::string digest;  // digest of the event log and the final state (docs/determinism.md)
  // The game's own options (the game's command line sets them; GameOptions.h).
  GameOptions game;
  // Only game code moves the pointer (through Input): the window drops the
  // device's mouse and touch events; its keys still work.
  bool pointerFromGameOnly = false;
  bool debugOptions = false;  // testers' panel and developer screens in any build
  bool watch = false;         // reload designer data when its files change
  // Recorded play (docs/determinism.md): --record FILE writes the session;
  // keepSession keeps it in memory only, so that a tester can save a copy
  // ("the last 60 seconds"); replay is a recording read by PrepareReplay,
  // which also sets the options above from it.
  std::string record;
  bool keepSession = false;
  std::shared_ptr<const Recording> replay;
  bool replayAnyway = false;     // play a recording made by another version or data
  std::string replayScratchDir;  // the replay's own data directory, made for it (removed by the caller)
  LogLevel logLevel = LogLevel::Info;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime* Current();

  const RuntimeOptions& options() const { return _options; }
  Scene& scene() { return *_scene; }
  SequenceScheduler& scheduler() { return *_scheduler; }

  template <class T> T* GetModule() const {
    for (const auto& m : _modules)
      if (auto* t = dynamic_cast<T*>(m.get())) return t;
    return nullptr;
  }

  // Builds assets/scenes/<name>.json into the scene (Awake and OnEnable run).
  void LoadScene(const std::string& name);

  // One frame that advances the clocks by `realDelta` seconds.
  void Tick(float realDelta);
  // Runs frames until --frames/--seconds are used up or quit is requested;
  // returns the exit status.
  int Run();
  // Runs an owned runtime's frames to the end, destroys it and returns the
  // exit status; main() calls this. On the desktop it is Run(). In the
  // browser the page's animation-frame callback drives the frames instead of
  // a blocking loop: the call does not return (main's stack is given up to
  // the browser), the runtime lives on the heap until the game quits, and an
  // exception thrown in a frame ends the game with a message on the page.
  static int RunOwned(std::unique_ptr<Runtime> runtime);

  // Why the files a run writes besides its saves (--event-log, --digest,
  // --screenshot) may not go where they were asked to, or "" when they may:
  // none may be the executable, lie in the data directory (the player's
  // saves and preferences) or under an asset root (the designer data).
  // Called by main before the runtime is made, once the data directory is set.
  static std::string RefusedOutputPath(const RuntimeOptions& options);

  void RequestQuit(int exitCode = 0);
  bool quitRequested() const { return _quit; }
  // The application went to the background (true) or came back (false).
  void SendApplicationPause(bool paused);
  // OnApplicationQuit to every component, then preferences saved; once.
  void SendApplicationQuit();

  // Frame-time statistics (milliseconds of work per frame, without pacing),
  // recorded with --stats only.
  double FrameTimePercentile(double p) const;
  const std::vector<float>& frameTimes() const { return _frameTimes; }
  // The session's recorder (--record, or kept in memory), or null.
  SessionRecorder* recorder() const { return _recorder.get(); }
  // The replay being played (--replay), or null.
  ReplayPlayer* replayer() const { return _replay.get(); }

  // Heap allocations of each frame, recorded with --count-allocs only.
  const std::vector<uint32_t>& frameAllocations() const { return _frameAllocs; }

 private:
  void Pace(double frameStart);
  // True when the frame just run asks for the still-screen rate.
  bool IdlePacing();
  static void BrowserFrame(void* arg);
  void LoadLayers();
  void PrintStats();
  void RecordFrame(double frameStart, int64_t allocsBefore);
  // Ends the frame loop after this frame, saying why (for the recording).
  void EndRun(EndReason reason);

  RuntimeOptions _options;
  std::unique_ptr<SessionRecorder> _recorder;
  std::unique_ptr<ReplayPlayer> _replay;
  EndReason _endReason = EndReason::Quit;
  std::unique_ptr<SequenceScheduler> _scheduler;
  std::unique_ptr<Scene> _scene;
  std::vector<std::unique_ptr<Module>> _modules;
  bool _quit = false;
  bool _quitSent = false;
  int _exitCode = 0;
  static constexpr size_t kMaxFrameSamples = 1 << 20;  // about 4.8 hours at 60 fps, 4 MB
  std::vector<float> _frameTimes;
  size_t _frameSampleCursor = 0;
  std::vector<uint32_t> _frameAllocs;
  size_t _allocSampleCursor = 0;
  int64_t _allocTraceFrame = -1;
  int _allocTraceCount = 200;
  float _lastInputTime = -1e9f;  // unscaled time of the last input event (idle pacing)  // CUBEDRIVE_ALLOC_TRACE: trace
                                 // allocations after this frame
  Runtime* _previous = nullptr;
};

}  // namespace Engine
