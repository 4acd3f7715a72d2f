#pragma once
// A recorded session: everything needed to play a session of the game again
// exactly (--record, --replay; docs/determinism.md, "Recorded play").
//
// The file (integers little-endian, "varint" is LEB128, FNV is FNV-1a):
//
//   "CDREC" 0x01 "\n" 0x00        the name and the format's version (8 bytes)
//   header    varint n, n bytes of JSON text, 4 bytes FNV-32 of them:
//             game version, designer data digest, seed, options, screen size
//   saves     varint count; per file: varint name length, the name (relative
//             to the data directory), varint size, the bytes; then 4 bytes
//             FNV-32 of the whole section. The player's saves and
//             preferences as they were when the session started.
//   frames    one chunk per frame in order: varint n, n bytes of payload,
//             1 byte (the low byte of the payload's FNV-32)
//   end       a last chunk marked kEnd, with why the session ended
//
// A frame's payload: a flags byte, then in this order what the flags say is
// there: the frame's time step (float), a 16-bit check of the previous
// frame's state, a full checkpoint of it (three 64-bit fingerprints: play's
// shared random generator, the physics bodies, the game's counters), the
// input events the platform handed the game at the frame's start (varint
// count, each a kind byte and its fields), and for the end chunk its reason.
//
// Chunks are written as each frame's input is known, so a killed or crashed
// game leaves a file that replays up to its last whole frame (the crashing
// frame's input included); a cut chunk at the end is left out and reported.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameOptions.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace Engine {

namespace RecordFormat {
constexpr char kMagic[8] = {'C', 'D', 'R', 'E', 'C', 1, '\n', 0};
constexpr size_t kMagicSize = 8;

// Frame flags.
constexpr uint8_t kDelta = 0x01;       // the time step differs from the last frame's
constexpr uint8_t kCheck = 0x02;       // 16-bit check of the previous frame
constexpr uint8_t kCheckpoint = 0x04;  // full fingerprints of the previous frame
constexpr uint8_t kEvents = 0x08;
constexpr uint8_t kEnd = 0x80;
constexpr uint8_t kKnownFlags = kDelta | kCheck | kCheckpoint | kEvents | kEnd;

// Frames between two full checkpoints.
constexpr int64_t kCheckpointEvery = 60;
// Limits a reader holds a file to: anything beyond is damage, not a session.
constexpr size_t kMaxChunk = 1 << 16;
constexpr size_t kMaxHeader = 1 << 16;
constexpr size_t kMaxSaveFile = 4 << 20;
constexpr size_t kMaxSaves = 16 << 20;
constexpr size_t kMaxFileBytes = size_t(512) << 20;
constexpr size_t kMaxPanelName = 200;
constexpr int kMaxScreenSide = 16384;        // as --window allows
constexpr float kMaxPointerDistance = 1e6f;  // pixels from the screen's corner

uint32_t Fnv32(const void* data, size_t n);
void PutVarint(std::vector<uint8_t>& out, uint64_t v);
void PutU32(std::vector<uint8_t>& out, uint32_t v);
void PutU64(std::vector<uint8_t>& out, uint64_t v);
void PutFloat(std::vector<uint8_t>& out, float v);
// Wraps `payload` as a chunk at the end of `out`.
void PutChunk(std::vector<uint8_t>& out, const uint8_t* payload, size_t n);
}  // namespace RecordFormat

enum class RecordedKind : uint8_t {
  Press = 1,
  Move = 2,
  Release = 3,
  KeyDown = 4,
  KeyUp = 5,
  Pause = 6,   // the application went to the background / lost focus
  Resume = 7,  // and came back
  Resize = 8,  // the screen's size in pixels
  Quit = 9,    // the window was closed
  PanelPress = 10,
  PanelSwitch = 11,
};
constexpr uint8_t kLastRecordedKind = static_cast<uint8_t>(RecordedKind::PanelSwitch);

struct RecordedEvent {
  RecordedKind kind = RecordedKind::Press;
  Vec2 position{0.0f};
  Key key = Key::Escape;
  int width = 0, height = 0;
  bool value = false;
  std::string name;  // a debug panel row
};

// Why a recorded session ended.
enum class EndReason : uint8_t { Quit = 1, Signal = 2, FrameLimit = 3, TimeLimit = 4, Error = 5, Saved = 6 };
const char* EndReasonText(EndReason reason);

// The three fingerprints of a frame's state, and the 16-bit check made of them.
struct StateFingerprint {
  uint64_t random = 0, physics = 0, game = 0;
  uint16_t Check() const;
  bool operator==(const StateFingerprint&) const = default;
};

struct RecordingInfo {
  std::string version;   // the game's version (CMake's project version)
  std::string platform;  // "linux x86_64", "browser wasm32"
  std::string compiler;
  std::string started;  // local date and time, for people
  std::string dataDigest;
  int dataFiles = 0;
  uint64_t seed = 0;
  float fixedDt = 0;  // the recorded run's --fixed-dt (0: the frames' own)
  GameOptions game;   // in the header beside the engine's fields
  bool debugOptions = false;
  std::string scene = "Main";
  int windowWidth = 540, windowHeight = 960;
  int screenWidth = 540, screenHeight = 960;
  // A "last 60 seconds" copy: the frame the part to watch starts at
  // (0: watch from the start). The frames before it are played too, quickly.
  int64_t watchFrom = 0;
  std::vector<std::string> savesLeftOut;                   // too large to record
  std::vector<std::pair<std::string, std::string>> saves;  // path in the data directory, bytes
};

// One frame as read back.
struct RecordedFrame {
  uint8_t flags = 0;
  float delta = 0;  // the frame's time step (the last one given when not in this chunk)
  uint16_t check = 0;
  StateFingerprint checkpoint;
  std::vector<RecordedEvent> events;
  EndReason reason = EndReason::Quit;
  bool IsEnd() const { return flags & RecordFormat::kEnd; }
};

// A recording file read and checked in full.
struct Recording {
  RecordingInfo info;
  std::vector<uint8_t> bytes;
  size_t framesAt = 0;  // offset of the first chunk
  int64_t frames = 0;   // whole frames
  bool ended = false;   // an end chunk follows the last frame
  EndReason endReason = EndReason::Quit;
  // Why the frames stop early, when they do: "" for a whole file, else what
  // was found after the last whole frame (a cut chunk, a damaged one).
  std::string damage;
};

// Reads `bytes` as a recording. False with a message when it cannot be
// replayed at all (not a recording, another format version, a damaged header
// or saves); true otherwise, with `damage` set when the frames stop short.
bool ParseRecording(std::vector<uint8_t> bytes, Recording& out, std::string& error);
// Reads and parses a file.
bool LoadRecording(const std::string& path, Recording& out, std::string& error);

// Decodes the chunk payload at `at` (an offset into rec.bytes) into `frame`
// (its events list is reused) and moves `at` past the chunk. `delta` carries
// the time step from frame to frame. False when the chunk is damaged.
bool ReadFrame(const std::vector<uint8_t>& bytes, size_t& at, RecordedFrame& frame, std::string* error = nullptr);

// Appends an event's kind and fields, as a frame's events hold them.
void EncodeEvent(std::vector<uint8_t>& out, const RecordedEvent& e);

// The header and saves of a recording file (the part before the frames).
std::vector<uint8_t> EncodeRecordingStart(const RecordingInfo& info);

}  // namespace Engine
