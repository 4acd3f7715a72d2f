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
// in the run, coins paid by blocks since start-up). Opened by its module when
// the runtime starts; flushed after every line. Without the flag a raise
// costs one test of a pointer.
#include <cstdio>
#include <string>

namespace BaseCore {

class EventLog {
 public:
  static bool IsOpen() { return s_file != nullptr; }
  // `argsJson` is the JSON array text of the arguments; `stateJson`, when not
  // empty, the JSON object text of the run's state.
  static void Write(const char* event, const std::string& argsJson, const std::string& stateJson = {});
  static void Open(const std::string& path);
  static void Close();

 private:
  static inline std::FILE* s_file = nullptr;
};

}  // namespace BaseCore
