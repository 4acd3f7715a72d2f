#include "game/blocks/BlockSpawner.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "common/RixPool.h"
#include "core/App.h"
#include "core/BlockLineType.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/PlayerState.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/JsonParse.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "game/blocks/BlockFactory.h"
#include "game/blocks/BlockLine.h"
#include "game/blocks/BlockLinePresetSO.h"
#include "game/blocks/BonusLine.h"
#include "game/blocks/Difficulty.h"
#include "game/boss/EnemyHitPoints.h"
#include "game/boss/MovingObstacle.h"
#include "game/play/Player.h"
#include "game/shooting/EnemyShotStats.h"

namespace Game {

CD_REGISTER_COMPONENT(BlockSpawner);

namespace {

constexpr int kLineKinds = static_cast<int>(BaseCore::BlockLineType::Moving) + 1;

// The BlockLineType written on the root of a line template, or -1 when it
// names no kind; 0 (Line, the default) when the template does not say.
int TemplateLineType(const Engine::Template& t) {
  const nlohmann::json* v = t.RootComponentField("BlockLineType");
  if (!v) return 0;
  int value = -1;
  if (v->is_number_integer()) value = v->get<int>();
  else if (v->is_string()) DescribeEnum(BaseCore::BlockLineType{}).Parse(v->get<std::string>(), value);
  return value;
}

}  // namespace

bool BlockSpawner::ValidateData(std::string& field, std::string& problem) const {
  const auto& kinds = DescribeEnum(BaseCore::BlockLineType{});
  if (static_cast<int>(_blockLineTemplates.size()) != kLineKinds) {
    field = "_blockLineTemplates";
    problem = "needs one template per line kind (Line, Chess_2, Chess_3, Moving): " + std::to_string(kLineKinds) +
              ", has " + std::to_string(_blockLineTemplates.size());
    return false;
  }
  // Runs at every instantiation of a level: the messages are built only
  // for a fault.
  for (int i = 0; i < kLineKinds; ++i) {
    const Engine::Template* t = _blockLineTemplates[static_cast<size_t>(i)].get();
    const char* needs = i == static_cast<int>(BaseCore::BlockLineType::Moving) ? "Conveyor" : "BlockLine";
    const bool hasRoot = t && t->RootHasComponent(needs);
    const int written = hasRoot ? TemplateLineType(*t) : -1;
    if (hasRoot && (written < 0 || written == i)) continue;
    field = "_blockLineTemplates[" + std::to_string(i) + "]";
    const std::string expected = kinds.NameOf(i);
    if (!t) {
      problem = "is empty; expected the template of " + expected;
    } else if (!hasRoot) {
      problem = "template '" + t->name() + "' has no " + needs + " on its root; expected the template of " + expected;
    } else {
      const char* got = kinds.NameOf(written);
      problem =
          "template '" + t->name() + "' is a " + (got ? got : std::to_string(written)) + " line; expected " + expected;
    }
    return false;
  }
  if (_bonusLineTemplate && !_bonusLineTemplate.get()->RootHasComponent("BonusLine")) {
    field = "_bonusLineTemplate";
    problem = "template '" + _bonusLineTemplate.name() + "' has no BonusLine on its root";
    return false;
  }
  for (size_t i = 0; i < _blockLinePresets.size(); ++i)
    if (!_blockLinePresets[i]) {
      field = "_blockLinePresets[" + std::to_string(i) + "]";
      problem = "is empty";
      return false;
    }
  bool needsEnemies = false;
  for (const BlockLinePresetSO* preset : _blockLinePresets)
    for (BaseCore::BlockLineType type : preset->Lines()) needsEnemies |= type == BaseCore::BlockLineType::Enemy;
  if (needsEnemies && _enemyLines.empty()) {
    field = "_enemyLines";
    problem = "a preset has an Enemy entry, but there is no enemy to lay";
    return false;
  }
  for (size_t i = 0; i < _enemyLines.size(); ++i) {
    const EnemyLineSet& set = _enemyLines[i];
    bool lanesOk = !set.Lanes.empty();
    for (float x : set.Lanes) lanesOk = lanesOk && std::isfinite(x);
    if (set.Template && set.Template.get()->RootHasComponent("EnemyHitPoints") && lanesOk) continue;
    field = "_enemyLines[" + std::to_string(i) + "]";
    if (!set.Template) {
      problem = "has no Template";
      return false;
    }
    if (!set.Template.get()->RootHasComponent("EnemyHitPoints")) {
      problem = "template '" + set.Template.name() + "' has no EnemyHitPoints on its root";
      return false;
    }
    if (set.Lanes.empty()) {
      problem = "needs at least one lane (x across the track)";
      return false;
    }
    for (float x : set.Lanes)
      if (!std::isfinite(x)) {
        problem = "a lane must be a number, is " + std::to_string(x);
        return false;
      }
  }
  if (!(_stepAfterMin >= 0) || !(_stepAfterMax >= _stepAfterMin) || !std::isfinite(_stepAfterMax)) {
    field = "_stepAfterMax";
    problem = "the gap range needs 0 <= _stepAfterMin <= _stepAfterMax";
    return false;
  }
  return true;
}

void BlockSpawner::Awake() {
  _presetProbs.assign(_blockLinePresets.size(), 0.0f);
  _laid.reserve(64);
}

void BlockSpawner::Start() {
  const Difficulty* difficulty = BaseCore::Controllers::Difficulty.Get();
  const DifficultySettingsSO* settings = difficulty ? difficulty->Settings() : nullptr;
  if (!settings) return;
  const size_t stages = static_cast<size_t>(settings->LevelStages());
  for (const BlockLinePresetSO* preset : _blockLinePresets) {
    const size_t has = preset ? preset->StageWindows().size() : 0;
    if (has == 0 || has >= stages) continue;
    const std::string rel = "config/" + preset->name() + ".json";
    const std::string found = Engine::Assets::Find(rel);
    throw Engine::DataError(found.empty() ? rel : found, "", "_stageWindows",
                            "needs a window for each of the " + std::to_string(stages) +
                                " stages of a level (LevelStages), has " + std::to_string(has));
  }
}

void BlockSpawner::OnEnable() {
  BaseCore::Events::OnGameFinished.Subscribe(this, &BlockSpawner::StopSpawn);
  BaseCore::Events::OnBonusNeed.Subscribe(this, &BlockSpawner::OnBonusNeed);
}

void BlockSpawner::OnDisable() {
  BaseCore::Events::OnGameFinished.Unsubscribe(this, &BlockSpawner::StopSpawn);
  BaseCore::Events::OnBonusNeed.Unsubscribe(this, &BlockSpawner::OnBonusNeed);
  _checking = false;
  _spawningPreset = false;
  RecycleAll();
}

bool BlockSpawner::VehiclePosition(Engine::Vec3& out) const {
  if (const Engine::Transform* v = _vehicle.Get()) {
    out = v->position();
    return true;
  }
  const Player* player = BaseCore::Controllers::Player.Get();
  const Engine::Transform* body = player ? player->BodyTransform() : nullptr;
  if (!body) return false;
  out = body->position();
  return true;
}

void BlockSpawner::Initiation() {
  if (BlockFactory* factory = BaseCore::Controllers::BlockFactory.Get()) factory->ClearEntropy();
  // A second run on the same level starts from a clean track.
  StopAllSequences();
  RecycleAll();
  _nextPoint = _startPoint ? _startPoint->position() : transform()->position();
  const Engine::Vec3 end = _endPoint ? _endPoint->position() : _nextPoint;
  _totalDistance = glm::length(end - _nextPoint);
  _progress = 0;
  _distance = 0;
  // The stage does not change during a run: the next stage is a new run.
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  _stage = state ? state->PlayerStage() : 0;
  _presetsLaid = 0;
  _bonusLinesLaid = 0;
  _bonusLinesDropped = 0;
  _enemiesLaid = 0;
  _spawningPreset = false;
  _checking = true;
  _sequenceCheckLineDistance = StartSequence(CheckLineDistance());
}

void BlockSpawner::StopSpawn() {
  if (_sequenceCheckLineDistance) StopSequence(_sequenceCheckLineDistance);
  _checking = false;
}

void BlockSpawner::OnBonusNeed() { _bonusNeedSpawn = true; }

void BlockSpawner::Advance(float units) {
  _nextPoint.z += units;
  _distance += units;
}

void BlockSpawner::AdvanceGap() {
  Advance(Engine::Random::Range(_stepAfterMin, _stepAfterMax));
  _progress = _totalDistance > 0 ? _distance / _totalDistance : 1.0f;
}

Engine::Sequence BlockSpawner::CheckLineDistance() {
  // A track of no length has nothing to fill.
  while (_progress < 1 && _totalDistance > 0) {
    co_await Engine::WaitSeconds(0.1f);
    RecyclePassed();
    if (_bonusNeedSpawn) {
      SpawnBonusLine();
      _bonusNeedSpawn = false;
    }
    Engine::Vec3 vehicle;
    if (!VehiclePosition(vehicle)) continue;
    const Engine::Vec3 d = vehicle - _nextPoint;
    if (glm::dot(d, d) >= _spawnDistance * _spawnDistance) continue;
    const size_t count = _blockLinePresets.size();
    if (count == 0) continue;
    auto fits = [&](size_t i) {
      return (_distance + static_cast<float>(_blockLinePresets[i]->Lines().size())) / _totalDistance;
    };
    for (size_t i = 0; i < count; ++i)
      _presetProbs[i] = fits(i) > 1 ? 0.0f : _blockLinePresets[i]->GetProb(_progress, _stage);
    for (size_t attempt = 0; attempt < 2 * count; ++attempt) {
      const int k = BlockFactory::Choose(_presetProbs);
      if (fits(static_cast<size_t>(k)) < 1) {
        // Laid as a sequence of its own, so that stopping the loop lets a
        // preset being laid finish.
        const Engine::SequenceHandle preset = StartSequence(SpawnPreset(k));
        co_await Engine::WaitFor(preset);
        break;
      }
    }
  }
  // The stretch is full; the run goes on until the boss. A bonus line asked
  // for now still has track before the finish: it is laid at the end of the
  // stretch while the vehicle is at least kLateBonusLead short of it, and
  // dropped once the vehicle is that close (no time left to steer for a gate).
  while (_totalDistance > 0) {
    co_await Engine::WaitSeconds(0.1f);
    if (!_bonusNeedSpawn) continue;
    _bonusNeedSpawn = false;
    SpawnLateBonusLine();
  }
  _checking = false;
}

void BlockSpawner::SpawnLateBonusLine() {
  Engine::Vec3 vehicle;
  const Engine::Vec3 end = _endPoint ? _endPoint->position() : _nextPoint;
  if (!_bonusLineTemplate || !VehiclePosition(vehicle) || vehicle.z > end.z - kLateBonusLead) {
    ++_bonusLinesDropped;
    return;
  }
  Engine::Transform* parent = _blocksParent ? _blocksParent.Get() : transform();
  Engine::GameObject* go = SimplePool::RixPool::GetObject(
      _bonusLineTemplate, Engine::Vec3(_nextPoint.x, _nextPoint.y, end.z), Engine::Identity(), parent);
  go->SetActive(true);
  _laid.push_back(go);
  if (BonusLine* line = go->GetComponent<BonusLine>()) line->ShowBonuses(1);  // the end of the stretch
  ++_bonusLinesLaid;
  ++TotalBonusLines;
}

Engine::Sequence BlockSpawner::SpawnPreset(int presetID) {
  _spawningPreset = true;
  const BlockLinePresetSO& preset = *_blockLinePresets[static_cast<size_t>(presetID)];
  Engine::Transform* parent = _blocksParent ? _blocksParent.Get() : transform();
  for (BaseCore::BlockLineType type : preset.Lines()) {
    const int index = static_cast<int>(type);
    if (type == BaseCore::BlockLineType::Enemy) {
      SpawnEnemy();
      Advance(1);
      continue;
    }
    if (type == BaseCore::BlockLineType::Empty || index < 0 || index >= static_cast<int>(_blockLineTemplates.size())) {
      Advance(1);
      continue;
    }
    Engine::GameObject* go = SimplePool::RixPool::GetObject(_blockLineTemplates[static_cast<size_t>(index)], _nextPoint,
                                                            Engine::Identity(), parent);
    go->SetActive(true);
    _laid.push_back(go);
    if (BlockLine* line = go->GetComponent<BlockLine>()) {
      line->SetProgress(_progress);
      co_await line->SpawnBlocksSequence(_progress);
    }
    Advance(1);
  }
  AdvanceGap();
  ++_presetsLaid;
  _spawningPreset = false;
}

void BlockSpawner::SpawnBonusLine() {
  if (!_bonusLineTemplate) return;
  Engine::Transform* parent = _blocksParent ? _blocksParent.Get() : transform();
  Engine::GameObject* go = SimplePool::RixPool::GetObject(_bonusLineTemplate, _nextPoint, Engine::Identity(), parent);
  go->SetActive(true);
  _laid.push_back(go);
  if (BonusLine* line = go->GetComponent<BonusLine>()) line->ShowBonuses(_progress);
  ++_bonusLinesLaid;
  ++TotalBonusLines;
  Advance(1);
  AdvanceGap();
}

void BlockSpawner::SpawnEnemy() {
  if (_enemyLines.empty()) return;
  const EnemyLineSet& set =
      _enemyLines[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(_enemyLines.size())))];
  if (!set.Template || set.Lanes.empty()) return;
  const float x = set.Lanes[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(set.Lanes.size())))];
  Engine::Transform* parent = _blocksParent ? _blocksParent.Get() : transform();
  Engine::GameObject* go =
      SimplePool::RixPool::GetObject(set.Template, _nextPoint + Engine::Vec3(x, 0, 0), Engine::Identity(), parent);
  go->SetActive(true);
  _laid.push_back(go);
  // A pooled mover sweeps about where it stands now, not where it stood last.
  if (MovingObstacle* mover = go->GetComponent<MovingObstacle>()) mover->Rehome();
  if (EnemyHitPoints* enemy = go->GetComponent<EnemyHitPoints>()) enemy->Lay(_progress);
  ++_enemiesLaid;
  ++EnemyShotStats::laid;
}

void BlockSpawner::RecyclePassed() {
  Engine::Vec3 vehicle;
  if (!VehiclePosition(vehicle)) return;
  // Keeps the order; an entry whose object is laid again further on (see
  // _laid) stays until the vehicle has passed it there.
  size_t kept = 0;
  for (size_t i = 0; i < _laid.size(); ++i) {
    Engine::GameObject* go = _laid[i].Get();
    if (!go || !go->activeSelf()) continue;  // already gone (a picked bonus line, a broken enemy)
    if (go->transform()->position().z > vehicle.z - _recycleBehind) {
      _laid[kept++] = _laid[i];
      continue;
    }
    if (BlockLine* line = go->GetComponent<BlockLine>()) line->Recycle();
    else if (BonusLine* bonus = go->GetComponent<BonusLine>()) bonus->Recycle();
    else SimplePool::RixPool::ReturnObject(go);
  }
  _laid.resize(kept);
}

void BlockSpawner::RecycleAll() {
  for (auto& ref : _laid) {
    Engine::GameObject* go = ref.Get();
    if (!go || !go->activeSelf()) continue;
    if (BlockLine* line = go->GetComponent<BlockLine>()) line->Recycle();
    else if (BonusLine* bonus = go->GetComponent<BonusLine>()) bonus->Recycle();
    else SimplePool::RixPool::ReturnObject(go);
  }
  _laid.clear();
}

}  // namespace Game
