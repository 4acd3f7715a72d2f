#pragma once
// The game's tester switches and cheat actions, shown by the engine's debug
// options panel (Engine::DebugPanel) under their categories:
//
//   Tank    RotateBase                      the vehicle's base turns towards its travel
//                                           (the category's name is the design's)
//   VFX     ShowCubeDamageVFX, ShowCubeDieVFX, ShowShootVFX
//   Levels  NextLevel, PreviousLevel        the game controller's NextLevel / PrevLevel
//   Coins   GetCoins_1K, _1M, _1B           coins into the bank, saved at once
//   Data    ReloadData                      live reload of the designer data
//
// One instance for the process, Current(). The switches are those of
// core/DebugSwitches.h, which play reads (it sits below the interface): they
// start on at every launch and are never saved.
//
// Start-up registers the instance with the panel once (Register()). Only
// the main thread reads and writes the switches and runs the actions;
// subscribing to and unsubscribing from the two change notifications is safe
// from any thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DebugSwitches.h"

class DebugOptions {
 public:
  struct PropertyChangedEventArgs {
    std::string PropertyName;
  };
  using PropertyChangedHandler = std::function<void(DebugOptions* sender, const std::string& propertyName)>;
  using InterfacePropertyChangedHandler =
      std::function<void(DebugOptions* sender, const PropertyChangedEventArgs& args)>;

  static DebugOptions& Current();

  bool RotateBase() const { return Switches().RotateBase(); }
  bool ShowCubeDamageVFX() const { return Switches().ShowCubeDamageVFX(); }
  bool ShowCubeDieVFX() const { return Switches().ShowCubeDieVFX(); }
  bool ShowShootVFX() const { return Switches().ShowShootVFX(); }
  // The setters store the value only; they raise no notification.
  void SetRotateBase(bool value) { Switches().SetRotateBase(value); }
  void SetShowCubeDamageVFX(bool value) { Switches().SetShowCubeDamageVFX(value); }
  void SetShowCubeDieVFX(bool value) { Switches().SetShowCubeDieVFX(value); }
  void SetShowShootVFX(bool value) { Switches().SetShowShootVFX(value); }

  // Advances the progression and reloads (GameController::NextLevel).
  void NextLevel();
  // Reloads the level the progression points at, custom level off; the
  // progression does not step back (GameController::PrevLevel).
  void PreviousLevel();
  // Coins into the bank (the data manager's second currency), saved at once,
  // every display updated.
  void GetCoins_1K();
  void GetCoins_1M();
  void GetCoins_1B();
  // Reads the changed designer files again (Engine::LiveReload).
  void ReloadData();

  // Change notifications in the panel's two forms; nothing subscribes in the
  // game. Each returns a token for the matching Remove.
  uint64_t AddPropertyChanged(PropertyChangedHandler handler);
  void RemovePropertyChanged(uint64_t token);
  uint64_t AddInterfacePropertyChanged(InterfacePropertyChangedHandler handler);
  void RemoveInterfacePropertyChanged(uint64_t token);
  // Raises PropertyChanged, then InterfacePropertyChangedEventHandler, each
  // only when it has subscribers.
  void OnPropertyChanged(const std::string& propertyName);

  // Hands the instance to the debug options panel (once, at start-up; again
  // replaces the same container).
  void Register();
  // Switches back on, subscribers gone (test fixtures).
  void ResetForTests();

 private:
  // A subscriber list that is replaced whole, with a compare-and-swap retry
  // loop, on every change, so that any thread may subscribe while a raise
  // walks the list it loaded.
  template <class Fn> class HandlerList {
   public:
    uint64_t Add(Fn fn);
    void Remove(uint64_t token);
    void Clear() { _list.store(nullptr); }
    std::shared_ptr<const std::vector<std::pair<uint64_t, Fn>>> Load() const { return _list.load(); }

   private:
    std::atomic<std::shared_ptr<const std::vector<std::pair<uint64_t, Fn>>>> _list;
    std::atomic<uint64_t> _next{1};
  };

  static BaseCore::DebugSwitches& Switches() { return BaseCore::DebugSwitches::Current(); }
  void AddCoins(double amount);

  HandlerList<PropertyChangedHandler> _propertyChanged;
  HandlerList<InterfacePropertyChangedHandler> _interfacePropertyChanged;
};
