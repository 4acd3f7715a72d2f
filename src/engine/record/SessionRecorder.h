#pragma once
// Records the session being played (--record FILE, and in memory whenever the
// testers' options are on, for "save the last 60 seconds"). See Recording.h
// for the file and docs/determinism.md for what makes a session repeatable.
//
// Made by the runtime before anything reads the player's files: it keeps a
// copy of the saves and preferences as they are at the start, the digest of
// the designer data, the seed (one is picked and the run seeded with it when
// --seed is not given) and the options that decide play. Then every frame
// gets one chunk, written as soon as the frame's input is in: the time step,
// the device events (DeviceInput) and the check of the frame before.
//
// The whole session is kept in memory too (a few bytes a frame, about 1 MB
// an hour at 60 frames a second; the buffer doubles as it grows, so steady
// play does not allocate), which is what lets a tester save a copy at any
// moment. A copy of "the last 60 seconds" is the whole session with a mark
// where those seconds start: a replay needs the game's whole state at that
// point, and only playing everything before it gives that (the physics
// world's caches, pools, timers and sequences are not state that can be
// written down cheaply), so the replay plays up to the mark without drawing
// and shows the rest.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/record/Recording.h"

namespace Engine {

struct RuntimeOptions;

// The game's part of a frame's fingerprint: counters that move with play
// (set by the game; 0 when unset). Must only read, never change, state.
void SetGameFingerprint(std::function<uint64_t()> fingerprint);
// The fingerprints of the state right now.
StateFingerprint TakeFingerprint();

// The digest (FNV-1a, 64 bits, as hex) of every file under a designer-data
// root (hidden ones aside), by path and content in sorted order; `files` gets
// their number.
std::string DesignerDataDigest(const std::string& root, int& files);

// The game's version and the build's platform and compiler.
std::string GameVersion();
std::string BuildPlatform();
std::string BuildCompiler();

class SessionRecorder {
 public:
  // `options` must already name the seed. `path` "" records in memory only.
  // Reads the saves from the data directory and the designer data's digest.
  SessionRecorder(const RuntimeOptions& options, std::string path);
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // The recorder of the running game, or null.
  static SessionRecorder* Current();

  // Once every module exists (the window has given the screen its size):
  // the file is made and the header written. Throws std::runtime_error with
  // a message when the file cannot be written.
  void Start();
  // A device event of the current frame (DeviceInput).
  void Add(const RecordedEvent& e);
  // The frame's input is in: its chunk is written.
  void FrameInput(float delta);
  // The frame has been played: its state's fingerprint, for the next chunk.
  void FrameEnd(const StateFingerprint& state);
  // The end chunk. Only the first call counts.
  void Finish(EndReason reason);

  const RecordingInfo& info() const { return _info; }
  int64_t frames() const { return _frames; }
  size_t bytes() const { return _bytes.size(); }

  // The session so far as a recording of its own; with `lastSeconds` > 0 it
  // is marked to be watched from that many seconds (of real time) ago.
  std::vector<uint8_t> Copy(double lastSeconds) const;
  // Saves a copy for a bug report: on the desktop into <data dir>/recordings/
  // (a file named after the date and time), in the browser as a download.
  // `message` says where it went, or why it could not be saved.
  bool SaveCopy(double lastSeconds, std::string& message) const;

 private:
  void Append(const std::vector<uint8_t>& bytes);

  RecordingInfo _info;
  std::string _path;
  int _fd = -1;
  bool _writeFailed = false;
  bool _finished = false;
  bool _started = false;
  std::vector<uint8_t> _bytes;  // the whole file so far
  size_t _framesAt = 0;         // where its frames begin
  std::vector<uint8_t> _payload, _chunk, _events;
  int _eventCount = 0;
  int64_t _frames = 0;
  float _lastDelta = -1;
  bool _hasState = false;
  StateFingerprint _state;
  // The frame at which each second of real time began, the last 64 seconds.
  static constexpr int kMarks = 64;
  int64_t _secondFrames[kMarks] = {};
  int64_t _lastSecond = -1;
  SessionRecorder* _previous = nullptr;
};

}  // namespace Engine
