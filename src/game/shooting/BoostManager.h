#pragma once
// Paces the power-up offers of a level. When a level is created it plans the
// offers from the level's length and the vehicle's base speed (the progress
// bar shows a marker at each planned distance); during the run, at each
// planned moment of play, it either opens the power-up choice once the
// vehicle is clear of block lines, or asks the block spawner for a bonus line
// (OnBonusNeed). Which of the two is the designer's switch.
//
// Registered as Controllers::BoostManager by start-up (a scene search).
// Subscribes to OnLevelCreatedCompletely, OnGameStarted, OnBossStart and
// OnGameFinished while enabled.
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/LayerMask.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"

namespace Engine {
class Collider;
}

namespace BaseCore {
class ILevelProgress;
}

namespace Game {

class BoostManager : public Engine::Component {
 public:
  Engine::LayerMask _blockLinesLayer;  // the vehicle is safe when none of these is near
  bool _testMode = false;              // short interval, capped number of offers
  float _testInterval = 5;             // seconds wanted between offers in test mode
  float _testMaxBonuses = 3;           // most offers in test mode
  bool _showPanelOnLevel = false;      // true: the choice panel; false: bonus lines

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Handler of OnLevelCreatedCompletely: plans the level's offers.
  void Init(BaseCore::ILevelProgress* level);
  // The planning itself, for a level of this total distance.
  void Plan(float levelLength);
  // Handler of OnGameStarted: starts the offer clock.
  void GameStarted();
  // Handler of OnBossStart and OnGameFinished: no more offers.
  void GameFinished();
  // Waits for a frame in which no block line is near the vehicle, then opens
  // the choice (if play is still on).
  Engine::Sequence CheckPlayerSafe();

  // Track distances of the planned offers, in order (the progress bar's markers).
  const std::vector<float>& BonusesDistances() const { return _bonusesDistances; }
  float Interval() const { return _interval; }
  float StartInterval() const { return _startInterval; }
  float NextShow() const { return _nextShow; }
  int BonusesSpawn() const { return _bonusesSpawn; }
  bool IsGameStarted() const { return isGameStarted; }

  // Seconds the vehicle needs at base speed for 16 and for 6 units of track.
  float SpawnDelay() const;
  float MinDelay() const;

  static void Reflect(Engine::ClassBuilder<BoostManager>& b);

 private:
  // The speed of the first level's vehicle settings (3 when none are loaded).
  static float BaseSpeed();

  float _interval = 0;
  float _startInterval = 0;
  std::vector<float> _bonusesDistances;
  float _levelLength = 0;
  float _nextShow = 0;
  bool isGameStarted = false;
  int _bonusesSpawn = 0;
  std::array<Engine::Collider*, 1> _colliders{};
};

}  // namespace Game
