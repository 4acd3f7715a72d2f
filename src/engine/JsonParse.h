#pragma once
// The one way the game turns text into JSON: designer data, save files,
// preferences and anything else read from disk go through ParseJson, so every
// document the game takes in has the same nesting limit. nlohmann's copy,
// compare and dump recurse per level; a file of a million '[' would overflow
// the stack in any of them. No real file of ours nests deeper than a dozen
// levels, so kMaxJsonDepth is far beyond any of them.
//
// Readers of player files (SaveFile, Prefs) also cap the file size before
// reading (kMaxPlayerFileBytes): those files are a few hundred bytes, and a
// huge one is damaged, not something to hold and rewrite on every change.
#include <cstddef>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine {

constexpr int kMaxJsonDepth = 256;
constexpr size_t kMaxPlayerFileBytes = 1 << 20;

// Thrown by ParseJson: what is wrong, and the byte offset where it was found.
class JsonParseError : public std::runtime_error {
 public:
  JsonParseError(const std::string& what, size_t byte) : std::runtime_error(what), _byte(byte) {}
  size_t byte() const { return _byte; }

 private:
  size_t _byte;
};

// Parses `text`; throws JsonParseError when it is not JSON or nests objects
// and lists deeper than kMaxJsonDepth.
nlohmann::json ParseJson(const std::string& text);
nlohmann::ordered_json ParseOrderedJson(const std::string& text);

// "line L, column C" of a byte offset, for messages about designer data.
std::string LineAndColumn(const std::string& text, size_t byte);

}  // namespace Engine
