/*
 * Turns a recording back into a running session and tells where the two part ways. PrepareReplay
 * loads the file, sets the runtime's options from it and lays out the recorded saves before play.
 * After that a frame gets its time step from NextDelta and its events from BeginFrame, and
 * FrameEnd keeps the state it led to. A chunk holds the check of the frame before it, so that
 * state is compared one BeginFrame later, and the last frame's against the end chunk. Report sums
 * up what Compare noted.
 */
#include "engine/record/ReplayPlayer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/record/DeviceInput.h"
#include "engine/record/SessionRecorder.h"

namespace Engine {

namespace {
// A folder that could not be made shows as a stream that fails to open, so the error code is not
// looked at.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
}  // namespace

bool PrepareReplay(const std::string& path, RuntimeOptions& o, std::string& error) {
  namespace fs = std::filesystem;
  auto rec = std::make_shared<Recording>();
  std::string why;
  if (!LoadRecording(path, *rec, why)) {
    error = "cannot replay '" + path + "': " + why;
    return false;
  }
  const RecordingInfo& info = rec->info;
  o.seeded = true;
  o.seed = info.seed;
  o.fixedDt = 0;  // every frame's own step comes from the recording
  o.game = info.game;
  o.debugOptions = info.debugOptions;
  o.scene = info.scene;
  // The recorded screen size, not the recorded window size: pointer positions are pixels of that
  // screen.
  o.windowWidth = info.screenWidth;
  o.windowHeight = info.screenHeight;
  o.watch = false;

  // The recorded saves, in a folder of their own: a replay never touches
  // the player's.
  std::error_code ec;
  if (o.dataDir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the X's in place, so afterwards `pattern` is the new folder's name. Only a
    // folder made here is noted in replayScratchDir; one given with --data-dir is not.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cubedrive-replay-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      error = "cannot make a folder for the replay's saves in " + std::string(tmp && *tmp ? tmp : "/tmp");
      return false;
    }
    o.dataDir = pattern;
    o.replayScratchDir = pattern;
  } else if (fs::exists(o.dataDir, ec) && !fs::is_empty(o.dataDir, ec)) {
    error =
        "--data-dir for a replay must be an empty or new folder (the replay starts from the saves in the "
        "recording): " +
        o.dataDir + " is not empty";
    return false;
  } else if (!fs::create_directories(o.dataDir, ec) && ec) {
    // create_directories also returns false for a folder that already exists, so only a set error
    // code counts as failure.
    error = "cannot make " + o.dataDir + ": " + ec.message();
    return false;
  }
  for (const auto& [name, bytes] : info.saves)
    if (!WriteFile(fs::path(o.dataDir) / name, bytes)) {
      error = "cannot write the recorded save " + name + " into " + o.dataDir;
      return false;
    }
  // Set last, once the saves are in place. On failure the other options may already have been
  // changed.
  o.replay = std::move(rec);
  return true;
}

// `_at` reads through the member, as the parameter has been moved from; this relies on
// `_recording` being declared before `_at`.
ReplayPlayer::ReplayPlayer(std::shared_ptr<const Recording> recording)
    : _recording(std::move(recording)), _at(_recording->framesAt) {
  _frame.events.reserve(64);
}

void ReplayPlayer::CheckMatches(bool anyway) const {
  const RecordingInfo& info = _recording->info;
  std::string problems;
  if (info.version != GameVersion())
    problems = "it was recorded by version " + info.version + " of the game, this is version " + GameVersion();
  // The same choice of root as in SessionRecorder::Start; the digests can only agree if both take
  // the same folder.
  const std::vector<std::string>& roots = Assets::Roots();
  int files = 0;
  const std::string digest = DesignerDataDigest(roots.empty() ? std::string(".") : roots[0], files);
  if (digest != info.dataDigest) {
    if (!problems.empty()) problems += ", and ";
    problems += "it was recorded with other designer data (" + std::to_string(info.dataFiles) + " files, digest " +
                info.dataDigest + "; these are " + std::to_string(files) + " files, digest " + digest + ")";
  }
  if (problems.empty()) return;
  if (!anyway)
    throw ReplayRefused("this recording cannot be replayed exactly: " + problems +
                        ". --replay-anyway plays it all the same (it will most likely play another way)");
  Log::Warning("replay: " + problems + "; played anyway, it will most likely play another way");
}

// May be called more than once per frame: the chunk is read on the first call, and `_frameRead`
// holds it until BeginFrame uses it. `_frame` is kept between frames because a chunk without
// kDelta relies on the step already in it. After the last frame the last step is returned again.
float ReplayPlayer::NextDelta() {
  if (!_frameRead && !Finished()) {
    // Checked in full when the file was read: this cannot fail.
    ReadFrame(_recording->bytes, _at, _frame);
    ++_played;
    _frameRead = true;
  }
  return _frame.delta;
}

void ReplayPlayer::BeginFrame() {
  NextDelta();
  if (!_frameRead) return;
  _frameRead = false;
  // `_played` is already this frame's number, so the check is about `_played - 1`: chunk 61 holds
  // the checkpoint of frame 60.
  if (_hasState && (_frame.flags & RecordFormat::kCheck))
    Compare(_frame.check, (_frame.flags & RecordFormat::kCheckpoint) ? &_frame.checkpoint : nullptr, _played - 1);
  _hasState = false;
  for (const RecordedEvent& e : _frame.events) DeviceInput::Apply(e);
  if (_recording->info.watchFrom > 0 && !_announcedWatch && _played >= _recording->info.watchFrom) {
    _announcedWatch = true;
    Log::Info("replay: frame " + std::to_string(_played) + ", the part to watch starts here");
  }
}

void ReplayPlayer::FrameEnd() {
  _state = TakeFingerprint();
  _hasState = true;
  // The last frame's check is in the end chunk.
  if (Finished() && _recording->ended) {
    // `_at` now stands at the end chunk. Reading through a copy, into a frame of its own, leaves
    // the player's position and last time step alone.
    size_t at = _at;
    RecordedFrame end;
    if (ReadFrame(_recording->bytes, at, end) && end.IsEnd() && (end.flags & RecordFormat::kCheck))
      Compare(end.check, (end.flags & RecordFormat::kCheckpoint) ? &end.checkpoint : nullptr, _played);
  }
}

// Frames count from 1, which lets 0 mean "none yet". The check comes with almost every frame, the
// checkpoint only every 60: play that parts at frame 75 gives a first difference of 75, a last
// good checkpoint of 60, and differing parts "from frame 120" at the earliest, unless the session
// ended before that.
void ReplayPlayer::Compare(uint16_t check, const StateFingerprint* checkpoint, int64_t frame) {
  if (_state.Check() != check && !_firstDifference) _firstDifference = frame;
  if (!checkpoint) return;
  if (_state.random != checkpoint->random && !_randomFrom) _randomFrom = frame;
  if (_state.physics != checkpoint->physics && !_physicsFrom) _physicsFrom = frame;
  if (_state.game != checkpoint->game && !_gameFrom) _gameFrom = frame;
  if (*checkpoint == _state && !_firstDifference) _lastGoodCheckpoint = frame;
}

bool ReplayPlayer::FastForwarding() const {
  return _recording->info.watchFrom > 0 && Time::frameCount() < _recording->info.watchFrom;
}

void ReplayPlayer::Report(int64_t gameFrames) const {
  const Recording& rec = *_recording;
  std::string line = "replay: " + std::to_string(gameFrames) + " frames played of " + std::to_string(rec.frames);
  if (!rec.damage.empty())
    line += "; the recording stops there: " + rec.damage +
            (rec.ended ? "" : " (the recorded game was killed or crashed, or the file was cut)");
  else line += std::string("; the recorded session ended because ") + EndReasonText(rec.endReason);
  Log::Write(rec.damage.empty() ? LogLevel::Info : LogLevel::Warning, line);
  if (!_firstDifference) {
    Log::Info("replay: every frame matched the recording");
    return;
  }
  std::string parts;
  // Leaves out a part that never differed at a checkpoint. `parts` stays empty when the difference
  // came after the last checkpoint compared.
  auto part = [&](int64_t from, const char* what) {
    if (!from) return;
    parts += std::string(parts.empty() ? "" : "; ") + what + " from frame " + std::to_string(from);
  };
  part(_physicsFrom, "the physics bodies");
  part(_randomFrom, "play's random numbers");
  part(_gameFrom, "the game's counters");
  Log::Warning("replay: left the recording at frame " + std::to_string(_firstDifference) +
               " (the last checkpoint that matched: frame " + std::to_string(_lastGoodCheckpoint) + ")" +
               (parts.empty() ? std::string() : "; checkpoints differ in " + parts));
}

}  // namespace Engine
