#pragma once
// The engine log: info, warning and error go to stderr; debug lines only when
// the level is lowered (tests and --log-level debug). Tests install a capture
// sink to read what was logged.
#include <functional>
#include <string>
#include <vector>

namespace Engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Debug(const std::string& text) { Write(LogLevel::Debug, text); }
  static void Info(const std::string& text) { Write(LogLevel::Info, text); }
  static void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
  static void Error(const std::string& text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, const std::string& text);

  // Lines below this level are dropped before reaching stderr (captures still
  // see every line). Default: Info.
  static void SetLevel(LogLevel level);
  static LogLevel Level();
  // Whether a line of this level would go anywhere (stderr or a capture):
  // callers on hot paths check it before building the text.
  static bool Wants(LogLevel level);
  static bool ParseLevel(const std::string& name, LogLevel& out);

  // Silences stderr output entirely (captures are unaffected).
  static void SetQuiet(bool quiet);
};

// Records every log line while alive; nests (the innermost capture is the one
// that records, the stderr output continues as configured).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return _lines; }
  int Count(LogLevel level) const;
  bool Contains(const std::string& fragment) const;
  bool Contains(LogLevel level, const std::string& fragment) const;
  void Clear() { _lines.clear(); }

 private:
  friend class Log;
  std::vector<LogLine> _lines;
  LogCapture* _previous;
};

}  // namespace Engine
