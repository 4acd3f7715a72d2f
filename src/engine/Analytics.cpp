#include "engine/Analytics.h"

#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/Module.h"
#include "engine/Time.h"

namespace Engine {

AnalyticsClient& AnalyticsClient::Instance() {
  static AnalyticsClient client;
  return client;
}

std::string AnalyticsClient::FilePath() const {
  if (!_filePath.empty()) return _filePath;
  return FileSystem::PersistentDataPath() + "/" + kFileName;
}

void AnalyticsClient::Report(const std::string& name, const nlohmann::ordered_json& params) {
  ++_reports;
  nlohmann::ordered_json line;
  line["event"] = name;
  line["params"] = params.is_object() ? params : nlohmann::ordered_json::object();
  // Without indentation the dump is a single line, and line breaks inside strings are escaped, so
  // the added '\n' ends exactly one event. Invalid UTF-8 is replaced instead of making dump throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  _bufferBytes += text.size();
  _buffer.push_back(std::move(text));
  // While the file cannot be written the buffer must not grow without end
  // either: it obeys the same cap as the file, oldest events first out.
  if (_bufferBytes > _maxFileBytes) {
    // Drops whole lines until at least half the bytes are gone and the rest fits. With a cap of
    // 1024 and eleven lines of 100 bytes, six go and 500 bytes stay.
    size_t drop = 0;
    uint64_t dropped = 0;
    while (drop < _buffer.size() && (dropped < _bufferBytes / 2 || _bufferBytes - dropped > _maxFileBytes))
      dropped += _buffer[drop++].size();
    _buffer.erase(_buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(drop));
    _bufferBytes -= dropped;
  }
}

void AnalyticsClient::TrimOldestHalf(std::string& text, uint64_t maxBytes) {
  while (!text.empty() && text.size() > maxBytes) {
    // Searching from the midpoint for the next line end keeps the remainder starting on a whole
    // line. For "aaa\nbbb\nccc\n" and a cap of 8, the search starts at 6, finds the break at 7 and
    // leaves "ccc\n".
    size_t cut = text.find('\n', text.size() / 2);
    if (cut == std::string::npos) {
      text.clear();  // one line longer than the cap: nothing whole fits
      break;
    }
    text.erase(0, cut + 1);
  }
}

bool AnalyticsClient::Send() {
  ++_sends;
  if (_buffer.empty()) return true;
  const std::string path = FilePath();
  std::string text;
  std::string error;
  uint64_t size = 0;
  if (FileSystem::FileSize(path, size) && size + 1 + _bufferBytes <= _maxFileBytes) {
    // Room left under the cap: the new lines go at the end, and what the
    // file holds is neither read nor written again.
    AppendBufferTo(text);
    if (FileSystem::AppendLines(path, text, &error)) return Sent();
  } else if (FileSystem::FileExists(path) && !FileSystem::ReadText(path, text, &error)) {
    // Never overwrite a file we could not read: the events in it would be lost.
  } else {
    // A line cut off by someone else's hand is ended so ours start whole.
    if (!text.empty() && text.back() != '\n') text.push_back('\n');
    AppendBufferTo(text);
    TrimOldestHalf(text, _maxFileBytes);
    error.clear();
    if (FileSystem::WriteTextAtomic(path, text, &error)) return Sent();
  }
  if (!_failing)
    Log::Warning("analytics: cannot write " + path + " (" + error + "); the events are kept for the next send (" +
                 std::to_string(_buffer.size()) + " now)");
  _failing = true;
  return false;
}

void AnalyticsClient::AppendBufferTo(std::string& text) const {
  text.reserve(text.size() + _bufferBytes);
  for (const std::string& line : _buffer) text += line;
}

bool AnalyticsClient::Sent() {
  if (_failing) Log::Info("analytics: sent the events kept since the last failed send");
  _failing = false;
  _buffer.clear();
  _bufferBytes = 0;
  return true;
}

void AnalyticsClient::ResetForTests() { *this = AnalyticsClient(); }

namespace {
struct SocialState {
  std::function<void()> callback;
  int64_t requestFrame = -1;
  bool pending = false;
  bool initialized = false;
};
SocialState& Social() {
  static SocialState s;
  return s;
}

class SocialModule : public Module {
 public:
  void AfterUpdate() override { SocialSdk::Update(); }
};
ModuleRegistrar s_socialModule("social", 90, [](Runtime&) { return std::make_unique<SocialModule>(); });
}  // namespace

void SocialSdk::Initialize(std::function<void()> onComplete) {
  SocialState& s = Social();
  if (s.initialized) {
    if (onComplete) onComplete();
    return;
  }
  s.callback = std::move(onComplete);
  s.requestFrame = Time::frameCount();
  s.pending = true;
}

bool SocialSdk::IsInitialized() { return Social().initialized; }
bool SocialSdk::IsPending() { return Social().pending; }

void SocialSdk::Update() {
  SocialState& s = Social();
  if (!s.pending || Time::frameCount() <= s.requestFrame) return;
  s.pending = false;
  s.initialized = true;
  // State is settled and the callback moved out before it runs, so a callback that calls
  // Initialize again takes the already initialised path.
  auto callback = std::move(s.callback);
  s.callback = nullptr;
  if (callback) callback();
}

void SocialSdk::ResetForTests() { Social() = SocialState(); }

}  // namespace Engine
