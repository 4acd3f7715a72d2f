#include "engine/JsonParse.h"

namespace Engine {

namespace {
// Walks the text once, outside strings, and fails at the first bracket past
// the limit. Malformed text that stays within the limit is left to the parser.
void CheckDepth(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > kMaxJsonDepth)
          throw JsonParseError("lists and objects nested more than " + std::to_string(kMaxJsonDepth) + " deep", i);
        break;
      case ']':
      case '}': --depth; break;
      default: break;
    }
  }
}

template <class J> J Parse(const std::string& text) {
  CheckDepth(text);
  try {
    return J::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw JsonParseError(e.what(), e.byte);
  } catch (const nlohmann::json::exception& e) {
    // A number beyond a double ("1e999") and the like.
    throw JsonParseError(e.what(), 0);
  }
}
}  // namespace

nlohmann::json ParseJson(const std::string& text) { return Parse<nlohmann::json>(text); }
nlohmann::ordered_json ParseOrderedJson(const std::string& text) { return Parse<nlohmann::ordered_json>(text); }

std::string LineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace Engine
