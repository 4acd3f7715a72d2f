#pragma once
// Live reload of designer data while the game runs, for designers tuning
// JSON: F5 (while the debug options panel is enabled, or with --watch), the
// game's "ReloadData" tester action, and --watch (the loaded files are
// polled twice a second of real time and reloaded when one is written).
//
// What reloads and when it shows is Assets::ReloadChanged: configuration
// assets in place (values read at each use change at once, the rest at the
// next level load), templates for their next Instantiate (levels and bosses
// at the next level load). A bad file is refused whole: the message naming
// file, object and field goes to the log and onto the screen, and the game
// keeps the data it had.
#include <string>
#include <vector>

namespace Engine {

class LiveReload {
 public:
  struct Result {
    bool ok = true;
    std::vector<std::string> applied;  // relative paths
    std::string error;                 // the DataError's message when refused
  };

  // Reloads what changed, logs the outcome and shows it on screen (a few
  // seconds; a refusal longer). Never throws.
  static Result ReloadNow();

  // The on-screen notice of the last reload while it shows ("" otherwise).
  static const std::string& NoticeText();
  static bool NoticeIsError();
  static void ResetForTests();
};

}  // namespace Engine
