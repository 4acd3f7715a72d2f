/*
 * Holds the enabled and open flags and the registered containers in one static state that the
 * panel's methods share. A module sets the enabled flag when a runtime creates it, then toggles
 * the panel on F1 after an update. Rows are found by walking the containers in registration order,
 * and callers get pointers into that storage rather than copies.
 */
#include "engine/debug/DebugPanel.h"

#include <memory>

#include "engine/Input.h"
#include "engine/Module.h"
#include "engine/Runtime.h"

#ifndef CUBEDRIVE_DEBUG_OPTIONS_DEFAULT
#define CUBEDRIVE_DEBUG_OPTIONS_DEFAULT 0
#endif

namespace Engine {

namespace {
struct Container {
  std::string title;
  std::vector<DebugPanel::Entry> entries;
};
struct PanelState {
  bool enabled = CUBEDRIVE_DEBUG_OPTIONS_DEFAULT != 0;
  bool open = false;
  std::vector<Container> containers;
};
// Built on the first call, so other static initialisers can register containers whatever order
// they run in.
PanelState& P() {
  static PanelState s;
  return s;
}

// Applies the launch decision when a runtime starts, and the desktop key.
class DebugPanelModule : public Module {
 public:
  void AfterUpdate() override {
    if (Input::GetKeyDown(Key::F1)) DebugPanel::Toggle();
  }
};
ModuleRegistrar g_debugPanelReg("debug-panel", 5, [](Runtime& rt) -> std::unique_ptr<Module> {
  // A replay has the panel as the recorded session had it, whatever this build's default.
  DebugPanel::SetEnabled(rt.options().replay ? rt.options().debugOptions
                                             : DebugPanel::DefaultEnabled() || rt.options().debugOptions);
  return std::make_unique<DebugPanelModule>();
});
}  // namespace

bool DebugPanel::DefaultEnabled() { return CUBEDRIVE_DEBUG_OPTIONS_DEFAULT != 0; }
bool DebugPanel::Enabled() { return P().enabled; }
void DebugPanel::SetEnabled(bool enabled) {
  P().enabled = enabled;
  // Together with the check in Open, this keeps a disabled panel from being open.
  if (!enabled) P().open = false;
}

bool DebugPanel::IsOpen() { return P().open; }
void DebugPanel::Open() {
  if (P().enabled) P().open = true;
}
void DebugPanel::Close() { P().open = false; }
void DebugPanel::Toggle() {
  if (P().open) Close();
  else Open();
}

void DebugPanel::Register(const std::string& title, std::vector<Entry> entries) {
  for (Container& c : P().containers)
    if (c.title == title) {
      // A replaced container keeps its place in the list, but pointers to its old entries end
      // here.
      c.entries = std::move(entries);
      return;
    }
  P().containers.push_back({title, std::move(entries)});
}

void DebugPanel::Unregister(const std::string& title) {
  auto& cs = P().containers;
  for (auto it = cs.begin(); it != cs.end(); ++it)
    if (it->title == title) {
      // The container's entries are destroyed with it, so pointers to them from Categories or Find
      // must not be used afterwards.
      cs.erase(it);
      return;
    }
}

std::vector<DebugPanel::Category> DebugPanel::Categories() {
  std::vector<Category> out;
  for (const Container& c : P().containers)
    for (const Entry& e : c.entries) {
      // Looked up afresh for each entry, since emplace_back may move the categories. Rows in A, B,
      // A give A with two rows, then B.
      Category* cat = nullptr;
      for (Category& k : out)
        if (k.name == e.category) cat = &k;
      if (!cat) cat = &out.emplace_back(Category{e.category, {}});
      cat->entries.push_back(&e);
    }
  return out;
}

const DebugPanel::Entry* DebugPanel::Find(const std::string& name) {
  for (const Container& c : P().containers)
    for (const Entry& e : c.entries)
      if (e.name == name) return &e;
  return nullptr;
}

bool DebugPanel::Press(const std::string& name) {
  const Entry* e = Find(name);
  if (!e || !e->invoke) return false;
  // A copy: the action may register the containers again.
  std::function<void()> invoke = e->invoke;
  invoke();
  return true;
}

bool DebugPanel::SetSwitch(const std::string& name, bool value) {
  const Entry* e = Find(name);
  if (!e || !e->IsSwitch() || !e->set) return false;
  // Copied as in Press, because the setter may replace the container that owns it.
  std::function<void(bool)> set = e->set;
  set(value);
  return true;
}

void DebugPanel::ResetForTests() {
  P().containers.clear();
  P().open = false;
  P().enabled = DefaultEnabled();
}

}  // namespace Engine
