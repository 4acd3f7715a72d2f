#include "core/InfoDebug.h"

#include "engine/Log.h"

const char* InfoDebug::ColorName(ColorType color) {
  switch (color) {
    case ColorType::yellow: return "yellow";
    case ColorType::grey: return "grey";
    case ColorType::magenta: return "magenta";
    case ColorType::cyan: return "cyan";
    case ColorType::red: return "red";
    case ColorType::black: return "black";
    case ColorType::white: return "white";
    case ColorType::blue: return "blue";
    case ColorType::green: return "green";
  }
  return "white";
}

std::string InfoDebug::Colorize(const std::string& text, const std::string& color, bool bold) {
  std::string s = "<color=" + color + ">";
  if (bold) s += "<b>";
  s += text;
  if (bold) s += "</b>";
  s += "</color>";
  return s;
}

// The game's development messages are for developers only: they reach the
// engine log at debug level, and nothing is written at the default level.
void InfoDebug::Log(const std::string& str, ColorType) {
  if (IsEnable) Engine::Log::Debug(str);
}
void InfoDebug::LogBold(const std::string& str, ColorType) {
  if (IsEnable) Engine::Log::Debug(str);
}
void InfoDebug::LogError(const std::string& str, bool) {
  if (IsEnable) Engine::Log::Debug("error: " + str);
}
