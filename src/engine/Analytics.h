#pragma once
// The analytics client and the social SDK of this build: local stand-ins for
// the phone services. The game's analytics sender (AnalyticSender) reports
// events here and asks for a send after each one; the social SDK is started
// by SocialSdkInit. Main thread only.
//
// A send appends the buffered events to <data dir>/analytics.jsonl, one JSON
// line per event: {"event": NAME, "params": {...}} with the parameters in the
// order they were added. While the file has room under MaxFileBytes the lines
// are added at its end and flushed (the file is not read: a send costs the
// same with 5 MiB in it as with none); a write that fails part way is cut
// back, so a full disk leaves the file as it was. Once the file would grow
// past the cap, its oldest half is dropped (whole lines) and it is rewritten
// whole through the atomic write (read, trim, rename). A send that fails
// keeps the buffer for the next send and logs one warning until a send
// succeeds again. Only a crash in the middle of an append can leave the last
// line cut short; the next send ends it, so every later line is whole.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine {

class AnalyticsClient {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";
  static constexpr uint64_t kDefaultMaxFileBytes = 5u * 1024u * 1024u;

  // The one client of the process.
  static AnalyticsClient& Instance();

  // Buffers one event; `params` keeps its insertion order.
  void Report(const std::string& name, const nlohmann::ordered_json& params);
  // Writes the buffer out; false (buffer kept) when the file cannot be written.
  bool Send();

  // Where events go; default: FileSystem::PersistentDataPath()/kFileName,
  // read at each send.
  void SetFilePath(const std::string& path) { _filePath = path; }
  std::string FilePath() const;
  void SetMaxFileBytes(uint64_t bytes) { _maxFileBytes = bytes < 1024 ? 1024 : bytes; }
  uint64_t MaxFileBytes() const { return _maxFileBytes; }

  size_t BufferedCount() const { return _buffer.size(); }
  // Counters for tests and tools.
  int ReportCount() const { return _reports; }
  int SendCount() const { return _sends; }
  // Back to a fresh client (empty buffer, default path and cap).
  void ResetForTests();

  // Keeps only the newest lines of `text` (whole lines) so that it fits in
  // `maxBytes`: the oldest half is dropped, repeatedly if need be.
  static void TrimOldestHalf(std::string& text, uint64_t maxBytes);

 private:
  void AppendBufferTo(std::string& text) const;  // every buffered line, in order
  bool Sent();                                   // the buffer is out: cleared, and a failure run ends
  std::vector<std::string> _buffer;              // one serialised line each, with its '\n'
  uint64_t _bufferBytes = 0;
  std::string _filePath;
  uint64_t _maxFileBytes = kDefaultMaxFileBytes;
  bool _failing = false;
  int _reports = 0;
  int _sends = 0;
};

// The social SDK stand-in: initialisation completes on the frame after the
// request (through the "social" engine module) and then calls the callback.
class SocialSdk {
 public:
  static void Initialize(std::function<void()> onComplete);
  static bool IsInitialized();
  static bool IsPending();
  // For the module: completes a request made on an earlier frame.
  static void Update();
  static void ResetForTests();
};

}  // namespace Engine
