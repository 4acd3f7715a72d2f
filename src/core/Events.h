#pragma once
// The game's publish-and-subscribe hub. Whoever causes a moment of the game
// (the game controller, the level, the player state, power-up sources, the
// upgrades) raises the event; the interface, the analytics sender, the data
// manager, the spawners and the camera subscribe.
//
//   Events::OnGameStarted.Subscribe(this, &Foo::GameStarted);    // in OnEnable
//   Events::OnGameStarted.Unsubscribe(this, &Foo::GameStarted);  // in OnDisable
//   Events::GameStarted();                                        // raise
//
// A subscriber is the pair (receiving object, operation). The same pair twice
// runs twice; unsubscribing removes the last matching entry; a raise works on
// the list as it stood when it began; a handler that raises another event
// runs that event to completion before it goes on. With --event-log every
// raise is also written as one JSON line (see EventLog.h).
#include "core/BonusType.h"
#include "core/PointerData.h"
#include "core/UpgradeType.h"
#include "engine/Event.h"
#include "engine/Math.h"

namespace BaseCore {

class ILevelProgress;

class Events {
 public:
  static inline Engine::Event<> OnBeginOfLevelCreation;
  static inline Engine::Event<ILevelProgress*> OnLevelCreatedCompletely;
  static inline Engine::Event<> OnGameStarted;
  static inline Engine::Event<> OnGameFinished;
  static inline Engine::Event<> OnNextLevel;
  static inline Engine::Event<> OnRestartLevel;
  static inline Engine::Event<> OnGameLose;
  static inline Engine::Event<> OnGameExit;
  static inline Engine::Event<bool> OnGameWin;
  static inline Engine::Event<> OnBossStart;
  static inline Engine::Event<Engine::Vec2> OnDownTouchPanel;
  static inline Engine::Event<Engine::Vec2> OnUpTouchPanel;
  static inline Engine::Event<const PointerData&> OnDragTouchPanel;
  static inline Engine::Event<> OnBonusNeed;
  static inline Engine::Event<bool> OnToggleSoundChanged;
  static inline Engine::Event<bool> OnToggleVibraChanged;
  static inline Engine::Event<> OnShootPlayer;
  static inline Engine::Event<BonusType, int, int> OnUpdateBonus;
  static inline Engine::Event<Data::UpgradeType, int> OnUpgrade;

  static void BeginOfLevelCreation();
  static void LevelCreatedCompletely(ILevelProgress* level);
  static void GameStarted();
  static void GameFinished();
  static void NextLevel();
  static void RestartLevel();
  static void GameLose();
  static void GameExit();
  static void GameWin(bool lastStage);
  static void BossStart();
  static void DownTouchPanel(Engine::Vec2 value);
  static void UpTouchPanel(Engine::Vec2 value);
  static void DragTouchPanel(const PointerData& pointerData);
  static void BonusNeed();
  static void ToggleSoundChanged(bool value);
  static void ToggleVibraChanged(bool value);
  static void ShootPlayer();
  static void UpdateBonus(BonusType type, int currentLevel, int delta);
  static void Upgrade(Data::UpgradeType type, int newLevel);

  // Empties every subscriber list. The game never calls it (subscribers
  // remove themselves); test fixtures do, so that each starts clean.
  static void ResetForTests();
};

}  // namespace BaseCore
