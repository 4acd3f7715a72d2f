#pragma once
// The event log for testers and tools: with --event-log FILE every raise of a
// hub event is appended to FILE as one JSON line,
//   {"frame": 12, "time": 0.2, "event": "OnGameStarted", "args": []}
// in raise order (enumeration arguments by name). Opened by its module when
// the runtime starts; flushed after every line. Without the flag a raise
// costs one test of a pointer.
#include <cstdio>
#include <string>

namespace BaseCore {

class EventLog {
 public:
  static bool IsOpen() { return s_file != nullptr; }
  // `argsJson` is the JSON array text of the arguments.
  static void Write(const char* event, const std::string& argsJson);
  static void Open(const std::string& path);
  static void Close();

 private:
  static inline std::FILE* s_file = nullptr;
};

}  // namespace BaseCore
