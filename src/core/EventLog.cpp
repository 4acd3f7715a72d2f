/*
 * Records hub events as JSON lines, into a file, a running hash or both. A module opens the log
 * when the runtime's options ask for it and closes it on destruction; between the two, each Write
 * builds one complete line and passes the same bytes to the hash and the file. The state is
 * static, so there is one log per process.
 */
#include "core/EventLog.h"

#include <cstdio>
#include <memory>

#include "engine/Log.h"
#include "engine/Module.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace BaseCore {

// Closes an earlier log first, then restarts the count and the hash. Hashing is set before the
// path is looked at, so it works with no file and goes on when the file cannot be opened. Mode "w"
// empties an existing file.
void EventLog::Open(const std::string& path, bool hash) {
  Close();
  s_hashing = hash;
  s_lines = 0;
  s_hash = kFnvOffset;
  if (path.empty()) return;
  s_file = std::fopen(path.c_str(), "w");
  if (!s_file) Engine::Log::Warning("Cannot open the event log '" + path + "'; events are not logged");
}

// Leaves the line count and hash as they are, so both can still be read after closing; the next
// Open resets them. Calling it twice is harmless.
void EventLog::Close() {
  if (s_file) std::fclose(s_file);
  s_file = nullptr;
  s_hashing = false;
}

// The event name and both JSON texts go in as given, without escaping, so callers must pass valid
// text.
void EventLog::Write(const char* event, const std::string& argsJson, const std::string& stateJson) {
  if (!IsOpen()) return;
  char head[160];
  const int n = std::snprintf(head, sizeof head, "{\"frame\": %lld, \"time\": %.6g, \"event\": \"",
                              static_cast<long long>(Engine::Time::frameCount()), double(Engine::Time::time()));
  std::string line(head, static_cast<size_t>(n > 0 ? n : 0));
  line.append(event).append("\", \"args\": ").append(argsJson);
  if (!stateJson.empty()) line.append(", \"state\": ").append(stateJson);
  line.append("}\n");
  if (s_hashing) {
    ++s_lines;
    // FNV-1a: XOR the byte in first, then multiply, wrapping at 64 bits. The unsigned char keeps
    // bytes above 127 from being sign-extended.
    for (unsigned char c : line) s_hash = (s_hash ^ c) * 0x100000001b3ull;
  }
  if (s_file) {
    std::fwrite(line.data(), 1, line.size(), s_file);
    std::fflush(s_file);
  }
}

namespace {

// Opens the log for the runtime's --event-log (and --digest) and closes it
// with the runtime.
class EventLogModule : public Engine::Module {
 public:
  EventLogModule(const std::string& path, bool hash) { EventLog::Open(path, hash); }
  ~EventLogModule() override { EventLog::Close(); }
};

// With neither option set it returns no module, and the log stays closed.
Engine::ModuleRegistrar s_registrar("event-log", 0, [](Engine::Runtime& rt) -> std::unique_ptr<Engine::Module> {
  const Engine::RuntimeOptions& o = rt.options();
  if (o.eventLog.empty() && o.digest.empty()) return nullptr;
  return std::make_unique<EventLogModule>(o.eventLog, !o.digest.empty());
});

}  // namespace
}  // namespace BaseCore
