#pragma once
// Plays a recorded session back (--replay FILE): the recorded seed, options,
// saves and screen, then frame by frame the recorded time steps and device
// events, through the same calls the window makes (DeviceInput). After each
// frame the state is checked against the recording's checks, and the first
// frame that differs is reported (the one place a replay can tell that this
// build, these designer data or this machine play the session another way).
//
// The window's own input is not used while a replay plays; closing the
// window still ends it. A "last 60 seconds" recording is played without
// drawing (and as fast as the machine goes) up to the frame it is marked to
// be watched from.
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/record/Recording.h"

namespace Engine {

struct RuntimeOptions;

// Reads the recording at `path` and sets `options` from it: the seed, the
// options that decide play, the screen's size, and a data directory holding
// the recorded saves (a new temporary one, or the empty --data-dir given).
// False with a message for the player when the file cannot be replayed.
bool PrepareReplay(const std::string& path, RuntimeOptions& options, std::string& error);

// Thrown when a recording was made by another version of the game or with
// other designer data (without --replay-anyway).
class ReplayRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ReplayPlayer {
 public:
  explicit ReplayPlayer(std::shared_ptr<const Recording> recording);

  // Compares the recording's version and designer data with this game's;
  // throws ReplayRefused on a difference unless `anyway` (then warns).
  void CheckMatches(bool anyway) const;

  // Whether every recorded frame has been played.
  bool Finished() const { return _played >= _recording->frames; }
  // The time step of the next frame (reads its chunk).
  float NextDelta();
  // At the frame's start: the previous frame's check, then the frame's events.
  void BeginFrame();
  // After the frame: the state's fingerprint.
  void FrameEnd();
  // Still before the part of a "last 60 seconds" recording to watch.
  bool FastForwarding() const;
  // What the replay came to, in the log; `gameFrames` the frames the game ran.
  void Report(int64_t gameFrames) const;

  const Recording& recording() const { return *_recording; }
  int64_t firstDifference() const { return _firstDifference; }

 private:
  void Compare(uint16_t check, const StateFingerprint* checkpoint, int64_t frame);

  std::shared_ptr<const Recording> _recording;
  size_t _at = 0;
  int64_t _played = 0;  // frames whose chunk was read
  RecordedFrame _frame;
  bool _frameRead = false;
  StateFingerprint _state;
  bool _hasState = false;
  int64_t _firstDifference = 0;  // 0: none yet
  // The first checkpoint that differed, part by part (0: none).
  int64_t _randomFrom = 0, _physicsFrom = 0, _gameFrom = 0;
  int64_t _lastGoodCheckpoint = 0;
  bool _announcedWatch = false;
};

}  // namespace Engine
