/*
 * Sends each log line to the innermost live capture and, if the level and quiet flag allow, to
 * stderr. Captures form a stack linked through one global pointer, so they must be destroyed in
 * reverse order of creation.
 */
#include "engine/Log.h"

#include <cstdio>

namespace Engine {

namespace {
LogLevel g_level = LogLevel::Info;
bool g_quiet = false;
LogCapture* g_capture = nullptr;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "[debug] ";
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
    default: return "";
  }
}
}  // namespace

void Log::Write(LogLevel level, const std::string& text) {
  // Must stay ahead of the filter below, which returns early.
  if (g_capture) g_capture->_lines.push_back({level, text});
  if (g_quiet || level < g_level) return;
  std::fprintf(stderr, "%s%s\n", Prefix(level), text.c_str());
}

void Log::SetLevel(LogLevel level) { g_level = level; }
LogLevel Log::Level() { return g_level; }
// Has to mirror the tests in Write. With no capture and the level at Warning (2), Info (1) gives
// false.
bool Log::Wants(LogLevel level) { return g_capture || (!g_quiet && level >= g_level); }
void Log::SetQuiet(bool quiet) { g_quiet = quiet; }

// Names match exactly, in lower case. An unknown name leaves `out` untouched, so the caller's
// default survives.
bool Log::ParseLevel(const std::string& name, LogLevel& out) {
  if (name == "debug") out = LogLevel::Debug;
  else if (name == "info") out = LogLevel::Info;
  else if (name == "warning") out = LogLevel::Warning;
  else if (name == "error") out = LogLevel::Error;
  else if (name == "off") out = LogLevel::Off;
  else return false;
  return true;
}

// The initialiser saves the outer capture before the body replaces it; the destructor puts it
// back.
LogCapture::LogCapture() : _previous(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = _previous; }

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (const auto& l : _lines) n += l.level == level ? 1 : 0;
  return n;
}

bool LogCapture::Contains(const std::string& fragment) const {
  for (const auto& l : _lines)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(LogLevel level, const std::string& fragment) const {
  for (const auto& l : _lines)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace Engine
