#pragma once
// The root of one level template: a straight track from a start point to a
// finish point along +z, and where the stage's boss waits. The game
// controller instantiates one per run and destroys it at the next reload;
// the level registers itself as Controllers::Level when created.
#include <string>
#include <vector>

#include "core/ILevelProgress.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "game/blocks/BlockSpawner.h"
#include "game/boss/BossAI.h"
#include "game/play/BossSet.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace Game {

class Level : public Engine::Component, public BaseCore::ILevelProgress {
 public:
  Engine::Ref<Engine::Transform> _playerStart;
  Engine::Ref<Engine::Transform> _playerFinish;
  Engine::Ref<BlockSpawner> _blockSpawner;  // optional: a level without one runs without blocks
  std::vector<BossSet> _bossSets;
  Engine::Ref<Engine::Transform> _bossStartPoint;
  bool IsBlocked = false;  // while true the game controller refuses to reload
  Engine::Event<> OnReload;

  // Every stage of a level needs a boss: a boss set per stage index (the
  // difficulty asset's LevelStages) holding at least one template, or that
  // stage's run would have no boss and no end.
  bool ValidateData(std::string& field, std::string& problem) const override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Picks and places the stage's boss, measures the track and raises
  // OnLevelCreatedCompletely. Called by the game controller right after the
  // level is instantiated.
  void Initiation();
  // The start of a run: started on the level by the game controller.
  Engine::Sequence StartLevelSequence();
  void StartLevel();
  // Stops every sequence running on the level (handler of OnGameFinished).
  void StopLevel();
  // Wakes the boss (handler of OnBossStart).
  void BossInit();

  float GetProgress() const;
  static float GetDistance(const Engine::Vec3& startPoint, const Engine::Vec3& endPoint);
  void ReloadEvent();

  float TimePlay() const override { return _timePlay; }
  float Progress() const override { return GetProgress(); }
  float TotalDistance() const override { return _totalDistance; }
  BossAI* BossOnLevel() const { return _bossOnLevel.Get(); }

  static void Reflect(Engine::ClassBuilder<Level>& b) {
    b.Field("_playerStart", &Level::_playerStart)
        .Field("_playerFinish", &Level::_playerFinish)
        .Field("_blockSpawner", &Level::_blockSpawner, Engine::kMayBeEmpty)
        .Field("_bossSets", &Level::_bossSets)
        .Field("_bossStartPoint", &Level::_bossStartPoint)
        .Field("IsBlocked", &Level::IsBlocked);
  }

 private:
  Engine::Ref<BossAI> _bossOnLevel;
  float _totalDistance = 0;
  float _timePlay = 0;
};

}  // namespace Game
