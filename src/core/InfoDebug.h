#pragma once
// The development log facade. In the shipped game it writes nothing; start-up
// sets IsEnable from the settings. With the engine log at debug level
// (--log-level debug) the messages go to the engine log, for developers.
#include <string>

class InfoDebug {
 public:
  enum class ColorType {
    yellow = 0,
    grey = 1,
    magenta = 2,
    cyan = 3,
    red = 4,
    black = 5,
    white = 6,
    blue = 7,
    green = 8
  };

  static inline bool IsEnable = true;

  static void Log(const std::string& str, ColorType color = ColorType::white);
  static void LogBold(const std::string& str, ColorType color = ColorType::white);
  static void LogError(const std::string& str, bool bold = false);
  // "<color=" + color + ">" + ("<b>") + text + ("</b>") + "</color>"
  static std::string Colorize(const std::string& text, const std::string& color, bool bold = false);
  static const char* ColorName(ColorType color);
};

// In the core's namespace too, where the core's code names it.
namespace BaseCore {
using ::InfoDebug;
}
