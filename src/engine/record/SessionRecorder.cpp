/*
 * Records a session as it is played, in memory and, when a path is given, in a file as well. The
 * constructor takes the options and the saves, and Start writes them as the recording's beginning.
 * From then on Add gathers input events, FrameInput writes them as the frame's chunk together with
 * the time step and the check of the previous state, and FrameEnd keeps the new state for the next
 * chunk. Finish closes the recording with an end chunk. SaveCopy can write out what memory holds
 * at any moment, without disturbing the recording.
 */
#include "engine/record/SessionRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/Assets.h"
#include "engine/FileSystem.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Module.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/debug/DebugPanel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/record/DeviceInput.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifndef CUBEDRIVE_VERSION
// Builds that are given no version all report "0", so they count as the same version when a replay
// compares them.
#define CUBEDRIVE_VERSION "0"
#endif

namespace Engine {

using namespace RecordFormat;

namespace {
// The recorder started last. Each one remembers its predecessor in `_previous` and puts it back
// when destroyed.
SessionRecorder* g_current = nullptr;

// A static inside the function is made on first use, so SetGameFingerprint works even from another
// file's static initializer.
std::function<uint64_t()>& GameFingerprint() {
  static std::function<uint64_t()> f;
  return f;
}

std::string Hex64(uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

// The result must stay under 64 characters, or strftime leaves the buffer undefined; the formats
// used here give 19 and 15.
std::string LocalTime(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// Temporary files of atomic writes and copies of damaged files are not the
// game's state: a replay starts without them, as the game would.
bool IsSaveFile(const std::string& name) {
  // ".bad" counts anywhere in the name, so "x.json.bad-2" is left out too, while ".tmp" counts
  // only at the end.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return false;
  return name.find(".bad") == std::string::npos;
}

// The player's saves and preferences as they are now: prefs.json and
// everything in data/ (paths relative to the data directory).
void ReadSaves(const std::string& dataDir, RecordingInfo& info) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  if (fs::is_regular_file(fs::path(dataDir) / "prefs.json", ec)) names.push_back("prefs.json");
  const fs::path data = fs::path(dataDir) / "data";
  if (fs::is_directory(data, ec)) {
    // Errors go to `ec` instead of being thrown: a walk that fails partway ends the loop and keeps
    // the names found so far.
    for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const std::string name = it->path().lexically_relative(dataDir).generic_string();
      if (IsSaveFile(it->path().filename().string())) names.push_back(name);
    }
  }
  // Directory order is unspecified. Sorting fixes the order in the file and, when the total limit
  // is reached, which files still fit.
  std::sort(names.begin(), names.end());
  size_t total = 0;
  for (const std::string& name : names) {
    std::string bytes;
    uint64_t size = 0;
    const std::string full = dataDir + "/" + name;
    // The limits are those a reader enforces. With 15 MiB taken, a 2 MiB file is left out, but a
    // later one of 1 MiB still fits the 16 MiB. Testing the single size first also keeps the sum
    // from overflowing.
    if (!FileSystem::FileSize(full, size) || size > kMaxSaveFile || total + size > kMaxSaves ||
        !FileSystem::ReadText(full, bytes)) {
      info.savesLeftOut.push_back(name);
      Log::Warning("recording: " + name +
                   " is left out of the recording (too large or unreadable): " + "a replay starts without it");
      continue;
    }
    total += bytes.size();
    info.saves.emplace_back(name, std::move(bytes));
  }
}

// write may take only part of the bytes or be interrupted by a signal, so it is repeated until
// nothing is left. A write of 0 bytes sets no errno; ENOSPC is filled in because Append reports
// errno.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

#ifdef __EMSCRIPTEN__
// slice copies the bytes out of the program's memory, so the download does not depend on the
// vector once this returns. The URL is revoked a second later, to give the browser time to start
// on it.
void OfferDownload(const std::string& name, const std::vector<uint8_t>& bytes) {
  EM_ASM(
      {
        var bytes = HEAPU8.slice($1, $1 + $2);
        var link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([bytes], {
          type:
            'application/octet-stream'
        }));
        link.download = UTF8ToString($0);
        document.body.appendChild(link);
        link.click();
        setTimeout(
            function() {
              URL.revokeObjectURL(link.href);
              link.remove();
            },
            1000);
      },
      name.c_str(), bytes.data(), bytes.size());
}
#endif
// The testers' ways to save a copy of a kept recording: the debug panel's
// rows (while the debug options are on) and F2 (the last 60 seconds).
class RecordingControls : public Module {
 public:
  explicit RecordingControls(Runtime& rt) : _runtime(rt) {}
  // The panel's rows hold `this`, so they must be gone before the module is.
  ~RecordingControls() override { DebugPanel::Unregister("Recording"); }
  void Start() override {
    DebugPanel::Entry whole, last;
    whole.category = last.category = "Recording";
    whole.name = "SaveRecording";
    whole.invoke = [this] { Save(0); };
    last.name = "SaveLast60s";
    last.invoke = [this] { Save(60); };
    DebugPanel::Register("Recording", {whole, last});
  }
  void AfterUpdate() override {
    if (Input::GetKeyDown(Key::F2)) Save(60);
  }

 private:
  void Save(double lastSeconds) {
    std::string message;
    // The message is not used here, as SaveCopy logs its own outcome.
    if (const SessionRecorder* recorder = _runtime.recorder()) recorder->SaveCopy(lastSeconds, message);
    else if (_runtime.replayer()) Log::Info("recording: nothing is saved while a replay plays");
    else Log::Info("recording: this session is not being recorded (--record FILE, or --keep-recording)");
  }
  Runtime& _runtime;
};
// No module is made when nothing is recorded or replayed. During a replay it exists so that F2 and
// the rows can answer that nothing is saved.
ModuleRegistrar g_recordingControls("recording-controls", 6, [](Runtime& rt) -> std::unique_ptr<Module> {
  if (!rt.options().keepSession && rt.options().record.empty() && !rt.options().replay) return nullptr;
  return std::make_unique<RecordingControls>(rt);
});
}  // namespace

#ifdef __EMSCRIPTEN__
// The page's "Save recording" button (platform/web/record.js).
extern "C" EMSCRIPTEN_KEEPALIVE int cubedrive_save_recording(double lastSeconds) {
  const SessionRecorder* recorder = SessionRecorder::Current();
  if (!recorder) return 0;
  std::string message;
  return recorder->SaveCopy(lastSeconds, message) ? 1 : 0;
}
// Frames recorded so far (tests of the page wait on it).
extern "C" EMSCRIPTEN_KEEPALIVE double cubedrive_recorded_frames() {
  const SessionRecorder* recorder = SessionRecorder::Current();
  return recorder ? static_cast<double>(recorder->frames()) : 0;
}
#endif

void SetGameFingerprint(std::function<uint64_t()> fingerprint) { GameFingerprint() = std::move(fingerprint); }

// A part without a source (no physics world, no game function set) stays 0. Recorder and replay
// must have the same sources at the same point of a frame, or the states differ although play did
// not.
StateFingerprint TakeFingerprint() {
  StateFingerprint f;
  f.random = Random::Shared().Fingerprint();
  if (const PhysicsWorld* world = PhysicsWorld::Current()) f.physics = world->StateFingerprint();
  if (const auto& game = GameFingerprint()) f.game = game();
  return f;
}

// FNV-1a in 64 bits over each file's relative name and content, in sorted order so that the file
// system's order does not matter. A separating byte ends each name and each content: without it a
// file "a" holding "bc" would hash like a file "ab" holding "c". Renaming a file therefore changes
// the digest as well.
std::string DesignerDataDigest(const std::string& root, int& files) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // Hidden files (an editor's swap file, a folder's notes) are not designer data.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().filename().string()[0] != '.')
      names.push_back(it->path().lexically_relative(root).generic_string());
  std::sort(names.begin(), names.end());
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](const char* p, size_t n) {
    // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and x86-64
    // and ARM builds would get different digests for the same data.
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
  };
  std::vector<char> buf(1 << 16);
  for (const std::string& name : names) {
    mix(name.c_str(), name.size() + 1);
    std::ifstream in(root + "/" + name, std::ios::binary);
    // The last read usually comes up short and fails the stream, but gcount still tells what
    // arrived: 70000 bytes are mixed as 65536 and then 4464. A file that cannot be opened adds
    // only its name and the separator.
    while (in) {
      in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
      mix(buf.data(), static_cast<size_t>(in.gcount()));
    }
    mix("", 1);
  }
  files = static_cast<int>(names.size());
  return Hex64(h);
}

std::string GameVersion() { return CUBEDRIVE_VERSION; }

// Kept in the recording as information; CheckMatches does not compare platform or compiler.
std::string BuildPlatform() {
#ifdef __EMSCRIPTEN__
  return "browser wasm32";
#elif defined(__x86_64__)
  return "linux x86_64";
#elif defined(__aarch64__)
  return "linux aarch64";
#else
  return "linux";
#endif
}

std::string BuildCompiler() {
#if defined(__clang__)
  return std::string("clang ") + __clang_version__;
#elif defined(__GNUC__)
  return std::string("gcc ") + __VERSION__;
#else
  return "unknown";
#endif
}

// Must run before the game first writes its saves, since they are read here and a replay starts
// from them. An empty path records in memory only. The file is opened, and any old one emptied, at
// once, so a bad path throws here and not in the middle of play.
SessionRecorder::SessionRecorder(const RuntimeOptions& o, std::string path) : _path(std::move(path)) {
  _info.version = GameVersion();
  _info.platform = BuildPlatform();
  _info.compiler = BuildCompiler();
  _info.started = LocalTime("%Y-%m-%d %H:%M:%S");
  _info.seed = o.seed;
  _info.fixedDt = o.fixedDt;
  _info.game = o.game;
  _info.scene = o.scene;
  _info.windowWidth = o.windowWidth;
  _info.windowHeight = o.windowHeight;
  _info.debugOptions = o.debugOptions || DebugPanel::DefaultEnabled();
  if (!_path.empty()) {
    _fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (_fd < 0) throw std::runtime_error("cannot write the recording '" + _path + "': " + std::strerror(errno));
  }
  ReadSaves(FileSystem::PersistentDataPath(), _info);
  // Room for about an hour of steady play before the first growth.
  _bytes.reserve(1 << 20);
  _payload.reserve(1024);
  _chunk.reserve(1024);
  _events.reserve(1024);
}

SessionRecorder::~SessionRecorder() {
  // A frame that threw ends the session here (the runtime unwinds).
  if (_started) Finish(EndReason::Error);
  if (_fd >= 0) ::close(_fd);
  // Recorders must be destroyed in the reverse order of their starts: one that is no longer the
  // current one is not unlinked here.
  if (g_current == this) {
    g_current = _previous;
    DeviceInput::SetRecorder(_previous);
  }
}

SessionRecorder* SessionRecorder::Current() { return g_current; }

// Call once, when the screen and the asset roots are set up. A second call would make the recorder
// its own `_previous`. Events added before this are dropped.
void SessionRecorder::Start() {
  const std::vector<std::string>& roots = Assets::Roots();
  _info.dataDigest = DesignerDataDigest(roots.empty() ? std::string(".") : roots[0], _info.dataFiles);
  // Sizes are held to 1 to 16384, the limit for a screen side in the format; a screen reported as
  // 0 wide is recorded as 1.
  _info.screenWidth = std::clamp(Screen::width(), 1, kMaxScreenSide);
  _info.screenHeight = std::clamp(Screen::height(), 1, kMaxScreenSide);
  _info.windowWidth = std::clamp(_info.windowWidth, 1, kMaxScreenSide);
  _info.windowHeight = std::clamp(_info.windowHeight, 1, kMaxScreenSide);
  Append(EncodeRecordingStart(_info));
  // Copy takes the frames from here on and puts a newly encoded beginning before them.
  _framesAt = _bytes.size();
  _started = true;
  _previous = g_current;
  g_current = this;
  DeviceInput::SetRecorder(this);
}

// Memory comes first and gets everything, even after the file has failed, so SaveCopy still gives
// the whole session. After a failed write the file is left alone: a later chunk behind a cut one
// could not be read as a chunk.
void SessionRecorder::Append(const std::vector<uint8_t>& bytes) {
  _bytes.insert(_bytes.end(), bytes.begin(), bytes.end());
  if (_fd < 0 || _writeFailed) return;
  if (!WriteAll(_fd, bytes.data(), bytes.size())) {
    _writeFailed = true;
    Log::Error("recording: cannot write to '" + _path + "' (" + std::strerror(errno) + "); the file stops at frame " +
               std::to_string(_frames) + ", the game goes on");
  }
}

// Encoded at once and held until the next FrameInput, which puts it in that frame's chunk. The
// count is kept apart because it is written before the events.
void SessionRecorder::Add(const RecordedEvent& e) {
  if (!_started || _finished) return;
  EncodeEvent(_events, e);
  ++_eventCount;
}

void SessionRecorder::FrameInput(float delta) {
  if (!_started || _finished) return;
  ++_frames;
  // Which frame each second of real time began at ("the last 60 seconds").
  const int64_t second = static_cast<int64_t>(std::floor(Time::unscaledTimeAsDouble()));
  if (second != _lastSecond) {
    // Seconds in which no frame began get this frame too: after second 10, a frame 500 in second
    // 13 marks 11, 12 and 13. The lower bound keeps a long pause from going round the ring more
    // than once.
    for (int64_t s = std::max(_lastSecond + 1, second - kMarks + 1); s <= second; ++s)
      _secondFrames[s % kMarks] = _frames;
    _lastSecond = second;
  }

  uint8_t flags = 0;
  if (delta != _lastDelta) flags |= kDelta;
  if (_hasState) flags |= kCheck;
  // The checkpoint is about the frame before, hence the minus 1: chunks 61 and 121 hold those of
  // frames 60 and 120.
  if (_hasState && (_frames - 1) % kCheckpointEvery == 0) flags |= kCheckpoint;
  if (_eventCount > 0) flags |= kEvents;
  // The reader finds the fields by the flags alone, so they must be written in exactly the
  // format's order. A steady frame without events has 3 payload bytes (flags and check), 5 as a
  // chunk with its length and check byte.
  _payload.clear();
  _payload.push_back(flags);
  if (flags & kDelta) PutFloat(_payload, delta);
  if (flags & kCheck) {
    const uint16_t c = _state.Check();
    // Low byte first: 0x1234 is written as 34 12.
    _payload.push_back(static_cast<uint8_t>(c));
    _payload.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (flags & kCheckpoint) {
    PutU64(_payload, _state.random);
    PutU64(_payload, _state.physics);
    PutU64(_payload, _state.game);
  }
  if (flags & kEvents) {
    PutVarint(_payload, static_cast<uint64_t>(_eventCount));
    _payload.insert(_payload.end(), _events.begin(), _events.end());
  }
  _lastDelta = delta;
  _events.clear();
  _eventCount = 0;
  // A state is written once. If FrameEnd is not called before the next frame, that chunk simply
  // has no check.
  _hasState = false;
  _chunk.clear();
  PutChunk(_chunk, _payload.data(), _payload.size());
  Append(_chunk);
}

// Only kept here: this frame's chunk was written before the frame ran, so its state goes into the
// next chunk or the end chunk.
void SessionRecorder::FrameEnd(const StateFingerprint& state) {
  _state = state;
  _hasState = true;
}

void SessionRecorder::Finish(EndReason reason) {
  if (!_started || _finished) return;
  _finished = true;
  uint8_t flags = kEnd;
  // The last state gets a full checkpoint whatever its frame number, as no later chunk could hold
  // one. When the session ends inside a frame there is no state, and the payload is just the flags
  // and the reason.
  if (_hasState) flags |= kCheck | kCheckpoint;
  _payload.clear();
  _payload.push_back(flags);
  if (_hasState) {
    const uint16_t c = _state.Check();
    _payload.push_back(static_cast<uint8_t>(c));
    _payload.push_back(static_cast<uint8_t>(c >> 8));
    PutU64(_payload, _state.random);
    PutU64(_payload, _state.physics);
    PutU64(_payload, _state.game);
  }
  _payload.push_back(static_cast<uint8_t>(reason));
  _chunk.clear();
  PutChunk(_chunk, _payload.data(), _payload.size());
  Append(_chunk);
  if (!_path.empty() && !_writeFailed)
    Log::Info("recording: " + std::to_string(_frames) + " frames in '" + _path + "' (" + std::to_string(_bytes.size()) +
              " bytes)");
}

std::vector<uint8_t> SessionRecorder::Copy(double lastSeconds) const {
  RecordingInfo info = _info;
  if (lastSeconds > 0 && _lastSecond >= 0) {
    // At most kMarks - 1 seconds back, the oldest mark the ring still holds. With `_lastSecond`
    // 100 and 60 asked, the mark of second 40 is used; if the session is shorter than that, 0
    // means watching from its start. The frames are all copied in any case, because a replay can
    // only reach the marked one by playing those before it.
    const int64_t seconds = std::min<int64_t>(static_cast<int64_t>(std::ceil(lastSeconds)), kMarks - 1);
    const int64_t from = _lastSecond - seconds;
    info.watchFrom = from < 0 ? 0 : _secondFrames[from % kMarks];
  }
  std::vector<uint8_t> out = EncodeRecordingStart(info);
  // The frames so far (the chunk of the frame being played is among them:
  // its input is known), then an end mark without the check of a frame not
  // yet played through.
  out.insert(out.end(), _bytes.begin() + static_cast<std::ptrdiff_t>(_framesAt), _bytes.end());
  // A finished recording already ends with its own end chunk.
  if (!_finished) {
    const uint8_t payload[2] = {kEnd, static_cast<uint8_t>(EndReason::Saved)};
    PutChunk(out, payload, sizeof payload);
  }
  return out;
}

bool SessionRecorder::SaveCopy(double lastSeconds, std::string& message) const {
  const std::vector<uint8_t> bytes = Copy(lastSeconds);
  std::string name = "cubedrive-" + LocalTime("%Y%m%d-%H%M%S");
  if (lastSeconds > 0) name += "-last" + std::to_string(static_cast<int>(lastSeconds)) + "s";
  name += ".cdrec";
#ifdef __EMSCRIPTEN__
  OfferDownload(name, bytes);
  message = "recording offered as a download: " + name + " (" + std::to_string(bytes.size()) + " bytes)";
  Log::Info(message);
  return true;
#else
  // Beside data/, not in it, so ReadSaves does not take saved recordings into the next one.
  const std::string dir = FileSystem::PersistentDataPath() + "/recordings";
  const std::string path = dir + "/" + name;
  std::string error;
  if (!FileSystem::CreateDirectories(dir, &error) ||
      !FileSystem::WriteTextAtomic(path, std::string(bytes.begin(), bytes.end()), &error)) {
    message = "cannot save the recording: " + error;
    Log::Warning(message);
    return false;
  }
  message = "recording saved: " + path;
  Log::Info(message + " (" + std::to_string(bytes.size()) + " bytes; play it with: cubedrive --replay " + path + ")");
  return true;
#endif
}

}  // namespace Engine
