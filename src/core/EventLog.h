#pragma once
// The event log for testers and tools: with --event-log FILE every raise of a
// hub event is appended to FILE as one JSON line,
//   {"frame": 12, "time": 0.2, "event": "OnGameStarted", "args": []}
// in raise order (enumeration arguments by name). The moments that start,
// turn or end a run (OnGameStarted, OnBossStart, OnGameLose, OnGameWin,
// OnGameExit) also carry where the run stands, for tools such as the balance
// report (tools/balance.py):
//   ..., "args": [], "state": {"level": 0, "stage": 1, "progress": 0.42,
//                              "played": 31.5, "coins": 1250}}
// (player level and stage, the vehicle's share of the track, seconds played
// in the run, coins paid by blocks since start-up), which play writes
// (SetRunState: it knows the level and the blocks). Opened by its module when
// the runtime starts; flushed after every line. With --digest the same lines
// are also counted and hashed (FNV-1a, 64 bits) for the run's digest, with or
// without a file. Without either flag a raise costs one test of a flag.
#include <cstdint>
#include <cstdio>
#include <string>

namespace BaseCore {

class EventLog {
 public:
  // Whether raises are recorded (to the file, into the digest, or both).
  static bool IsOpen() { return s_file != nullptr || s_hashing; }
  // `argsJson` is the JSON array text of the arguments; `stateJson`, when not
  // empty, the JSON object text of the run's state.
  static void Write(const char* event, const std::string& argsJson, const std::string& stateJson = {});
  // `path` "" opens no file; `hash` starts counting and hashing the lines.
  static void Open(const std::string& path, bool hash = false);
  static void Close();

  // The JSON object text of where the run stands, "" for none (before the
  // player state is loaded); set once by play.
  using RunStateText = std::string (*)();
  static void SetRunState(RunStateText runState) { s_runState = runState; }
  static std::string RunState() { return s_runState ? s_runState() : std::string(); }

  // The lines recorded since Open, and the FNV-1a hash of their bytes
  // (each line with its newline, exactly as the file holds them).
  static uint64_t LineCount() { return s_lines; }
  static uint64_t Hash() { return s_hash; }

 private:
  static constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
  static inline std::FILE* s_file = nullptr;
  static inline bool s_hashing = false;
  static inline uint64_t s_lines = 0;
  static inline uint64_t s_hash = kFnvOffset;
  static inline RunStateText s_runState = nullptr;
};

}  // namespace BaseCore
