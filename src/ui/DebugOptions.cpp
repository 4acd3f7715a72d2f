/*
 * Connects the tester switches and cheat actions to the debug panel and keeps two lists of change
 * subscribers. Start-up runs Register through s_options, which wraps member functions of the
 * single instance as panel entries; the panel's calls then go on to the game controller, the bank
 * or the live reload. The subscriber lists are never edited in place: each change publishes a new
 * copy, so a raise can walk the list it loaded without a lock of its own.
 */
#include "ui/DebugOptions.h"

#include "core/Controllers.h"
#include "core/TesterOptions.h"
#include "data/CurrencySO.h"
#include "data/DataManager.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/debug/DebugPanel.h"
#include "engine/debug/LiveReload.h"
#include "game/play/GameController.h"

template <class Fn> uint64_t DebugOptions::HandlerList<Fn>::Add(Fn fn) {
  // Drawn once, outside the loop, so that retries keep the same token.
  const uint64_t token = _next.fetch_add(1);
  auto current = _list.load();
  for (;;) {
    auto next = std::make_shared<std::vector<std::pair<uint64_t, Fn>>>();
    // Copies the published list because another thread may be walking it.
    if (current) *next = *current;
    // The handler is copied, not moved, since a failed exchange builds the list again and needs it
    // once more.
    next->emplace_back(token, fn);
    std::shared_ptr<const std::vector<std::pair<uint64_t, Fn>>> replacement = std::move(next);
    // On failure the exchange puts the list now published into current, and the next pass starts
    // from that, so another thread's change is not lost. The weak form may also fail without
    // cause, which the loop absorbs.
    if (_list.compare_exchange_weak(current, replacement)) return token;
  }
}

template <class Fn> void DebugOptions::HandlerList<Fn>::Remove(uint64_t token) {
  auto current = _list.load();
  for (;;) {
    if (!current) return;
    auto next = std::make_shared<std::vector<std::pair<uint64_t, Fn>>>();
    for (const auto& entry : *current)
      if (entry.first != token) next->push_back(entry);
    // Nothing was filtered out, so the published list stays as it is.
    if (next->size() == current->size()) return;  // not subscribed
    std::shared_ptr<const std::vector<std::pair<uint64_t, Fn>>> replacement;
    // When the last subscriber goes, the replacement stays null, and OnPropertyChanged then skips
    // that list entirely.
    if (!next->empty()) replacement = std::move(next);
    if (_list.compare_exchange_weak(current, replacement)) return;
  }
}

namespace {
// Listed first on the panel, before the weapon testers.
BaseCore::TesterOptions s_options(10, [] { DebugOptions::Current().Register(); });
}  // namespace

DebugOptions& DebugOptions::Current() {
  // Built on first use, so start-up code in other translation units can call this whatever the
  // order of static initialization.
  static DebugOptions instance;
  return instance;
}

void DebugOptions::NextLevel() {
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->NextLevel();
}

void DebugOptions::PreviousLevel() {
  if (Game::GameController* game = BaseCore::Controllers::Game.Get()) game->PrevLevel();
}

void DebugOptions::AddCoins(double amount) {
  Data::DataManager* data = BaseCore::Controllers::Data.Get();
  // A missing data manager and a missing bank both end in the warning below.
  Data::CurrencySO* bank = data ? data->Bank() : nullptr;
  if (!bank) {
    Engine::Log::Warning("DebugOptions: no bank to add coins to (the data manager has no second currency)");
    return;
  }
  bank->AddCoins(amount, Data::CoinChange::Save | Data::CoinChange::Notify);
}

void DebugOptions::GetCoins_1K() { AddCoins(1e3); }
void DebugOptions::GetCoins_1M() { AddCoins(1e6); }
void DebugOptions::GetCoins_1B() { AddCoins(1e9); }
void DebugOptions::ReloadData() { Engine::LiveReload::ReloadNow(); }

uint64_t DebugOptions::AddPropertyChanged(PropertyChangedHandler handler) {
  return _propertyChanged.Add(std::move(handler));
}
void DebugOptions::RemovePropertyChanged(uint64_t token) { _propertyChanged.Remove(token); }
uint64_t DebugOptions::AddInterfacePropertyChanged(InterfacePropertyChangedHandler handler) {
  return _interfacePropertyChanged.Add(std::move(handler));
}
void DebugOptions::RemoveInterfacePropertyChanged(uint64_t token) { _interfacePropertyChanged.Remove(token); }

void DebugOptions::OnPropertyChanged(const std::string& propertyName) {
  // Holding the loaded pointer keeps this list alive during the walk. A handler may therefore
  // subscribe or unsubscribe; the change takes effect from the next raise, and a handler removed
  // meanwhile can still be called in this one.
  if (auto list = _propertyChanged.Load())
    for (const auto& entry : *list) entry.second(this, propertyName);
  if (auto list = _interfacePropertyChanged.Load()) {
    const PropertyChangedEventArgs args{propertyName};
    for (const auto& entry : *list) entry.second(this, args);
  }
}

void DebugOptions::Register() {
  using Entry = Engine::DebugPanel::Entry;
  auto flag = [this](const char* category, const char* name, bool (DebugOptions::*get)() const,
                     void (DebugOptions::*set)(bool)) {
    Entry e;
    e.category = category;
    e.name = name;
    // The member pointers are captured by value because the entry outlives this helper call.
    e.get = [this, get] { return (this->*get)(); };
    e.set = [this, set](bool v) { (this->*set)(v); };
    return e;
  };
  auto action = [this](const char* category, const char* name, void (DebugOptions::*fn)()) {
    Entry e;
    e.category = category;
    e.name = name;
    // An action fills only invoke and leaves get and set as they were, unlike a flag.
    e.invoke = [this, fn] { (this->*fn)(); };
    return e;
  };
  Engine::DebugPanel::Register(
      "DebugOptions",
      {flag("Tank", "RotateBase", &DebugOptions::RotateBase, &DebugOptions::SetRotateBase),
       flag("VFX", "ShowCubeDamageVFX", &DebugOptions::ShowCubeDamageVFX, &DebugOptions::SetShowCubeDamageVFX),
       flag("VFX", "ShowCubeDieVFX", &DebugOptions::ShowCubeDieVFX, &DebugOptions::SetShowCubeDieVFX),
       flag("VFX", "ShowShootVFX", &DebugOptions::ShowShootVFX, &DebugOptions::SetShowShootVFX),
       action("Levels", "NextLevel", &DebugOptions::NextLevel),
       action("Levels", "PreviousLevel", &DebugOptions::PreviousLevel),
       action("Coins", "GetCoins_1K", &DebugOptions::GetCoins_1K),
       action("Coins", "GetCoins_1M", &DebugOptions::GetCoins_1M),
       action("Coins", "GetCoins_1B", &DebugOptions::GetCoins_1B),
       action("Data", "ReloadData", &DebugOptions::ReloadData)});
}

void DebugOptions::ResetForTests() {
  // Acts on the process-wide switches that play reads, not on a copy held here.
  Switches().Reset();
  // The token counter keeps running, so a token from before the reset cannot remove a later
  // subscriber.
  _propertyChanged.Clear();
  _interfacePropertyChanged.Clear();
}
