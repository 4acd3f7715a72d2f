#pragma once
// The debug options panel: an overlay that lists the switches and actions of
// registered options containers, grouped by category, and lets a tester flip
// a switch or press an action. The game registers its options object once at
// start-up; the window draws the panel with Dear ImGui where the build has it
// (on builds without it the containers are still registered and can be
// driven by name, as the tests do).
//
// Whether testers may open it is a build and launch decision: Debug builds
// enable it, every other build only with --debug-options. While disabled,
// Open does nothing. On the desktop F1 opens and closes it; on a phone the
// game binds a gesture (a long press on the version label) to Open().
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class DebugPanel {
 public:
  // One row: a switch (get and set) or an action (invoke).
  struct Entry {
    std::string category;
    std::string name;
    std::function<bool()> get;
    std::function<void(bool)> set;
    std::function<void()> invoke;
    bool IsSwitch() const { return static_cast<bool>(get); }
  };
  struct Category {
    std::string name;
    std::vector<const Entry*> entries;
  };

  // The build's default: true in Debug builds.
  static bool DefaultEnabled();
  static bool Enabled();
  // Set by the runtime from the build default and --debug-options. Turning it
  // off closes the panel.
  static void SetEnabled(bool enabled);

  static bool IsOpen();
  static void Open();  // ignored while disabled
  static void Close();
  static void Toggle();

  // Adds an options container (or replaces the one with the same title): its
  // entries appear under their categories, in the order given.
  static void Register(const std::string& title, std::vector<Entry> entries);
  static void Unregister(const std::string& title);

  // Categories in order of first appearance over the containers, each with
  // its entries in order. Pointers stay valid until the next Register.
  static std::vector<Category> Categories();
  static const Entry* Find(const std::string& name);
  // What the overlay does when a tester presses or flips a row; false when
  // no row has that name or it is of the other kind.
  static bool Press(const std::string& name);
  static bool SetSwitch(const std::string& name, bool value);

  // Containers gone, closed, enabled as the build says.
  static void ResetForTests();
};

}  // namespace Engine
