#include "game/shooting/BoostManager.h"

#include <limits>
#include <span>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameSettings.h"
#include "core/IGameRun.h"
#include "core/ILevelProgress.h"
#include "core/IVehicle.h"
#include "core/PlayerState.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "game/shooting/SelectPowerUp.h"

namespace Game {

CD_REGISTER_COMPONENT(BoostManager);

using BaseCore::Controllers;
using BaseCore::Events;

void BoostManager::Reflect(Engine::ClassBuilder<BoostManager>& b) {
  b.Field("_blockLinesLayer", &BoostManager::_blockLinesLayer)
      .Field("_testMode", &BoostManager::_testMode)
      .Field("_testInterval", &BoostManager::_testInterval)
      .Field("_testMaxBonuses", &BoostManager::_testMaxBonuses)
      .Field("_showPanelOnLevel", &BoostManager::_showPanelOnLevel);
}

void BoostManager::OnEnable() {
  Events::OnLevelCreatedCompletely.Subscribe(this, &BoostManager::Init);
  Events::OnGameStarted.Subscribe(this, &BoostManager::GameStarted);
  Events::OnBossStart.Subscribe(this, &BoostManager::GameFinished);
  Events::OnGameFinished.Subscribe(this, &BoostManager::GameFinished);
}

void BoostManager::OnDisable() {
  Events::OnLevelCreatedCompletely.Unsubscribe(this, &BoostManager::Init);
  Events::OnGameStarted.Unsubscribe(this, &BoostManager::GameStarted);
  Events::OnBossStart.Unsubscribe(this, &BoostManager::GameFinished);
  Events::OnGameFinished.Unsubscribe(this, &BoostManager::GameFinished);
}

float BoostManager::BaseSpeed() {
  const BaseCore::GameSettings* game = BaseCore::App::GameSettings();
  return game ? game->GetPlayerSettingsByLevel(0).speed : PlayerSettings().speed;
}

float BoostManager::SpawnDelay() const { return 16 / BaseSpeed(); }
float BoostManager::MinDelay() const { return 6 / BaseSpeed(); }

void BoostManager::Init(BaseCore::ILevelProgress* level) { Plan(level ? level->TotalDistance() : 0); }

void BoostManager::Plan(float levelLength) {
  const float v = BaseSpeed();
  const float total = _showPanelOnLevel ? 40.0f : 36.0f;
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  const float start = state && state->PlayerStage() != 0 ? SpawnDelay() : 10.0f;
  // Outside test mode the third offer falls at total: with 36 and a start of 10 the interval is
  // 13, giving offers at 10, 23 and 36 seconds.
  _interval = (total - start) * 0.5f;
  _startInterval = start;
  if (_testMode) {
    _startInterval = SpawnDelay();
    _interval = _testInterval > MinDelay() ? _testInterval : MinDelay();
  }
  _levelLength = levelLength;
  _bonusesDistances.clear();
  // The first offer goes in without a length check, so back() in the loop has an element to read.
  // At speed 3, start 10 and interval 13, a level of 100 gets 30 and 69; 108 is past the end.
  _bonusesDistances.push_back(v * _startInterval);
  // The interval is at least the minimum delay, so the walk along the track
  // always ends; a speed of 0 (broken settings) plans the first offer only.
  if (v <= 0 || _interval <= 0) return;
  for (;;) {
    const float d = _bonusesDistances.back() + v * _interval;
    if (d >= _levelLength) break;
    if (_testMode && static_cast<float>(_bonusesDistances.size()) >= _testMaxBonuses) break;
    _bonusesDistances.push_back(d);
  }
}

// With bonus lines, a start of 10 and a base speed of 3, the first request goes out 10 - 16/3,
// about 4.7 seconds, into the run.
void BoostManager::GameStarted() {
  isGameStarted = true;
  _bonusesSpawn = 0;
  // A bonus line is laid ahead of the vehicle and reached about a spawn
  // delay later, so it is asked for that much earlier.
  _nextShow = Engine::Time::time() + _startInterval - (_showPanelOnLevel ? 0.0f : SpawnDelay());
}

void BoostManager::GameFinished() { isGameStarted = false; }

void BoostManager::Update() {
  if (!isGameStarted) return;
  const BaseCore::IGameRun* game = Controllers::GameRun();
  if (game && game->IsGamePause()) {
    // The offers keep their distance in play time: a pause pushes them back.
    _nextShow += Engine::Time::deltaTime();
    return;
  }
  if (Engine::Time::time() < _nextShow) return;
  if (_testMode && static_cast<float>(_bonusesSpawn) >= _testMaxBonuses) return;
  ++_bonusesSpawn;
  // Without a positive interval (a vehicle so slow that the first offer of a
  // later stage takes the whole budget) the planned first offer is the only
  // one, as Plan lists it: adding nothing would offer again every frame.
  if (_interval > 0) _nextShow += _interval;
  else _nextShow = std::numeric_limits<float>::infinity();
  if (_showPanelOnLevel) StartSequence(CheckPlayerSafe());
  else Events::BonusNeed();
}

Engine::Sequence BoostManager::CheckPlayerSafe() {
  // Ends without opening anything once play stops (boss, lost, exited).
  while (isGameStarted) {
    bool safe = false;
    const BaseCore::IVehicle* player = Controllers::Vehicle();
    if (player) {
      const int hits = Engine::Physics::OverlapSphereNonAlloc(
          player->BodyTransform()->position(), 0.5f, std::span<Engine::Collider*>(_colliders), _blockLinesLayer);
      safe = hits == 0;
    }
    co_await Engine::NextFrame();
    if (safe && isGameStarted) {
      if (SelectPowerUp* select = Controllers::SelectPowerUp.Get()) select->ShowPanel();
      co_return;
    }
  }
}

}  // namespace Game
