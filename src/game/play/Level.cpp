/*
 * Checks a level's boss data, places the boss for the current stage and measures play time and
 * distance along the track. Initiation has to run before a run starts: it sets the boss and the
 * track length, then raises the created event. StartLevelSequence resets the clock, fills the
 * track and sets the player moving, while the subscriptions made in OnEnable stop the level's
 * sequences at the end of a run and wake the boss when his fight begins.
 */
#include "game/play/Level.h"

#include <cmath>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/OrientationType.h"
#include "core/PlayerState.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/blocks/BlockSpawner.h"
#include "game/blocks/DifficultySettingsSO.h"
#include "game/boss/BossAI.h"
#include "game/play/CameraController.h"
#include "game/play/GameController.h"
#include "game/play/Player.h"

namespace Game {

CD_REGISTER_COMPONENT(Level);

bool Level::ValidateData(std::string& field, std::string& problem) const {
  // Stays at 1 when the difficulty asset is absent or fails to load, so at least one boss set is
  // still demanded.
  int stages = 1;
  try {
    if (const auto* difficulty = Engine::Assets::GetConfig<DifficultySettingsSO>(DifficultySettingsSO::kAssetName))
      stages = difficulty->LevelStages();
  } catch (const Engine::DataError&) {
    // The difficulty asset reports its own fault where it is loaded.
  }
  // Spare sets are accepted: with 3 stages, 2 sets fail and 4 pass.
  if (static_cast<int>(_bossSets.size()) < stages) {
    field = "_bossSets";
    problem = "needs a boss set for each of the " + std::to_string(stages) + " stages of a level (" +
              DifficultySettingsSO::kAssetName + "._levelStages), has " + std::to_string(_bossSets.size());
    return false;
  }
  for (size_t i = 0; i < _bossSets.size(); ++i) {
    const auto& templates = _bossSets[i].BossesTemplates;
    // Written before the checks because both failures report it. An empty second template in the
    // first set extends it to _bossSets[0].BossesTemplates[1].
    field = "_bossSets[" + std::to_string(i) + "].BossesTemplates";
    if (templates.empty()) {
      problem = "needs at least one boss template (the boss of stage " + std::to_string(i) + ")";
      return false;
    }
    for (size_t k = 0; k < templates.size(); ++k)
      if (!templates[k]) {
        field.append(1, '[').append(std::to_string(k)).append(1, ']');
        problem = "names no boss template (the stage draws among all of them)";
        return false;
      }
    // A set that passes takes its path back, so success does not leave a field name behind.
    field.clear();
  }
  return true;
}

void Level::Awake() { BaseCore::Controllers::Level = this; }

void Level::OnEnable() {
  BaseCore::Events::OnGameFinished.Subscribe(this, &Level::StopLevel);
  BaseCore::Events::OnBossStart.Subscribe(this, &Level::BossInit);
}

void Level::OnDisable() {
  BaseCore::Events::OnGameFinished.Unsubscribe(this, &Level::StopLevel);
  BaseCore::Events::OnBossStart.Unsubscribe(this, &Level::BossInit);
}

void Level::Initiation() {
  const int stage = BaseCore::App::PlayerState() ? BaseCore::App::PlayerState()->PlayerStage() : 0;
  // A stage without a set, or with an empty one, leaves the level without a boss, and BossInit
  // then does nothing.
  if (stage >= 0 && stage < static_cast<int>(_bossSets.size())) {
    const BossSet& set = _bossSets[static_cast<size_t>(stage)];
    if (!set.BossesTemplates.empty()) {
      // Relies on the upper bound being excluded: with 3 templates the index is 0, 1 or 2.
      const int index = Engine::Random::Range(0, static_cast<int>(set.BossesTemplates.size()));
      Engine::Transform* point = _bossStartPoint.Get();
      // Without a start point the boss is placed at the origin and gets no parent.
      const Engine::Vec3 at = point ? point->position() : Engine::Vec3(0.0f);
      Engine::GameObject* boss =
          Engine::Instantiate(set.BossesTemplates[static_cast<size_t>(index)], at, Engine::Quat(1, 0, 0, 0), point);
      _bossOnLevel = boss ? boss->GetComponent<BossAI>() : nullptr;
    }
  }
  if (_playerStart && _playerFinish) _totalDistance = GetDistance(_playerStart->position(), _playerFinish->position());
  // Raised last, so handlers can already read the boss and the total distance.
  BaseCore::Events::LevelCreatedCompletely(this);
}

// Only z counts, as the track runs along it: from (0, 0, 5) to (3, 1, 105) is 100.
float Level::GetDistance(const Engine::Vec3& startPoint, const Engine::Vec3& endPoint) {
  return std::fabs(startPoint.z - endPoint.z);
}

float Level::GetProgress() const {
  const Player* player = BaseCore::Controllers::Player.Get();
  // The distance is 0 until Initiation has measured it, so this also keeps the division below from
  // dividing by zero.
  if (!player || !_playerStart || _totalDistance <= 0) return 0;
  const float travelled = std::fabs(_playerStart->position().z - player->transform()->position().z);
  // On a track of 200, a player 50 from the start gives 0.25; beyond the finish the value stays at
  // 1.
  return Engine::Clamp01(travelled / _totalDistance);
}

void Level::Update() {
  const GameController* game = BaseCore::Controllers::Game.Get();
  if (game && game->IsGameStarted() && !game->IsGamePause() && !game->GameFinished())
    _timePlay += Engine::Time::deltaTime();
}

Engine::Sequence Level::StartLevelSequence() {
  _timePlay = 0;
  // A spawner switched off (tests, bare tracks) leaves the track empty.
  if (BlockSpawner* spawner = _blockSpawner.Get(); spawner && spawner->isActiveAndEnabled()) spawner->Initiation();
  const GameController* game = BaseCore::Controllers::Game.Get();
  // On the first stage the camera has yet to turn to the play view, so the player is held for 0.8
  // s. For later stages the reload has already set that view and the player moves at once.
  if (game && game->FirstStage()) {
    if (CameraController* camera = BaseCore::Controllers::Camera.Get())
      camera->SetOrientation(BaseCore::OrientationType::GamePlay);
    co_await Engine::WaitSeconds(0.8f);
  }
  if (Player* player = BaseCore::Controllers::Player.Get()) player->StartMoving();
}

void Level::StartLevel() { StartSequence(StartLevelSequence()); }

// A run that ends during the wait in StartLevelSequence therefore never gets as far as
// StartMoving.
void Level::StopLevel() { StopAllSequences(); }

void Level::BossInit() {
  if (BossAI* boss = _bossOnLevel.Get()) boss->Init();
}

void Level::ReloadEvent() {
  if (OnReload.HasSubscribers()) OnReload.Raise();
}

}  // namespace Game
