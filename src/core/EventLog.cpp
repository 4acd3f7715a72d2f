#include "core/EventLog.h"

#include <cstdio>
#include <memory>

#include "engine/Log.h"
#include "engine/Module.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace BaseCore {

void EventLog::Open(const std::string& path) {
  Close();
  s_file = std::fopen(path.c_str(), "w");
  if (!s_file) Engine::Log::Warning("Cannot open the event log '" + path + "'; events are not logged");
}

void EventLog::Close() {
  if (s_file) std::fclose(s_file);
  s_file = nullptr;
}

void EventLog::Write(const char* event, const std::string& argsJson, const std::string& stateJson) {
  if (!s_file) return;
  std::fprintf(s_file, "{\"frame\": %lld, \"time\": %.6g, \"event\": \"%s\", \"args\": %s%s%s}\n",
               static_cast<long long>(Engine::Time::frameCount()), double(Engine::Time::time()), event,
               argsJson.c_str(), stateJson.empty() ? "" : ", \"state\": ", stateJson.c_str());
  std::fflush(s_file);
}

namespace {

// Opens the log for the runtime's --event-log and closes it with the runtime.
class EventLogModule : public Engine::Module {
 public:
  explicit EventLogModule(const std::string& path) { EventLog::Open(path); }
  ~EventLogModule() override { EventLog::Close(); }
};

Engine::ModuleRegistrar s_registrar("event-log", 0, [](Engine::Runtime& rt) -> std::unique_ptr<Engine::Module> {
  if (rt.options().eventLog.empty()) return nullptr;
  return std::make_unique<EventLogModule>(rt.options().eventLog);
});

}  // namespace
}  // namespace BaseCore
