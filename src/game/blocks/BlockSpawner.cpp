#include "game/blocks/BlockSpawner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "common/RixPool.h"
#include "core/App.h"
#include "core/BlockLineType.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/IVehicle.h"
#include "core/PlayerState.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/JsonParse.h"
#include "engine/Random.h"
#include "engine/ScratchVector.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "game/blocks/BlockFactory.h"
#include "game/blocks/BlockLine.h"
#include "game/blocks/BlockLinePresetSO.h"
#include "game/blocks/BonusLine.h"
#include "game/blocks/Difficulty.h"
#include "game/blocks/IHazardReach.h"
#include "game/blocks/ILaidPiece.h"
#include "game/shooting/EnemyShotStats.h"
#include "game/shooting/Hazard.h"

namespace Game {

CD_REGISTER_COMPONENT(BlockSpawner);

namespace {

constexpr int kLineKinds = static_cast<int>(BaseCore::BlockLineType::Moving) + 1;
// The kinds laid as rows of blocks standing still (Line, Chess_2, Chess_3).
constexpr int kRowKinds = static_cast<int>(BaseCore::BlockLineType::Moving);
// Half the size of a block's trigger across and along the track.
constexpr float kBlockHalf = 0.53f;
// How far before and after what is being laid the check near hazards looks:
// more than the vehicle needs to cross the whole track at the sideways
// speed it is allowed.
constexpr float kLookAround = 8;
// Layouts of one preset tried near hazards, at most.
constexpr int kMaxLayouts = 64;
// Blocks just past a hazard in line with it keep this much off it.
constexpr float kTouch = 0.5f;
// Units the spawn point may move on to find room for a bonus line.
constexpr int kBonusTries = 16;
// How far before the spawn point anything laid there reaches, and more:
// where the vehicle can be is carried up to that far short of it.
constexpr float kReachBack = 2.5f;

bool IsRow(int kind) { return kind >= 0 && kind < kRowKinds; }

bool Overlaps(const TrackWay::Box& b, float z0, float z1) { return b.z0 < z1 && b.z1 > z0; }

// The first value of `key` on the template's root as a vector of three, or
// `fallback`.
Engine::Vec3 RootVec3(const Engine::Template& t, const char* key, const Engine::Vec3& fallback) {
  const nlohmann::json* v = t.RootComponentField(key);
  if (!v || !v->is_array() || v->size() != 3) return fallback;
  for (const auto& e : *v)
    if (!e.is_number()) return fallback;
  return Engine::Vec3((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>());
}

// The local x of each cell the template names in `field` (a list of paths).
void CellsX(const Engine::Template& t, const char* field, std::vector<float>& out) {
  out.clear();
  const nlohmann::json* cells = t.RootComponentField(field);
  if (!cells || !cells->is_array()) return;
  out.reserve(cells->size());
  for (const auto& c : *cells) {
    Engine::Vec3 at(0.0f);
    if (c.is_string() && t.ChildPosition(c.get_ref<const std::string&>(), at)) out.push_back(at.x);
  }
}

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
  bool needsEnemies = false, needsHazards = false;
  for (const BlockLinePresetSO* preset : _blockLinePresets)
    for (BaseCore::BlockLineType type : preset->Lines()) {
      needsEnemies |= type == BaseCore::BlockLineType::Enemy;
      needsHazards |= type == BaseCore::BlockLineType::Hazard;
    }
  if (needsHazards && _hazardLines.empty()) {
    field = "_hazardLines";
    problem = "a preset has a Hazard entry, but there is no hazard to lay";
    return false;
  }
  for (size_t i = 0; i < _hazardLines.size(); ++i) {
    const HazardLineSet& set = _hazardLines[i];
    const Engine::Template* t = set.Template.get();
    const bool fixed = t && t->RootHasComponent("Obstacle") && t->RootHasComponent("BoxCollider");
    bool lanesOk = !set.Lanes.empty();
    for (float x : set.Lanes) lanesOk = lanesOk && std::isfinite(x);
    if (fixed && lanesOk) continue;
    field = "_hazardLines[" + std::to_string(i) + "]";
    if (!t) problem = "has no Template";
    else if (!fixed)
      problem =
          "template '" + set.Template.name() + "' needs an Obstacle and its BoxCollider on its root (a fixed hazard)";
    else problem = "needs at least one lane (x across the track), each a number";
    return false;
  }
  if (!(_sideSpeed > 0) || !std::isfinite(_sideSpeed)) {
    field = "_sideSpeed";
    problem = "must be above 0, is " + std::to_string(_sideSpeed);
    return false;
  }
  if (!(_rowMargin >= 0) || !std::isfinite(_rowMargin)) {
    field = "_rowMargin";
    problem = "must be 0 or more, is " + std::to_string(_rowMargin);
    return false;
  }
  if (!(_hazardClearance >= 0) || !std::isfinite(_hazardClearance)) {
    field = "_hazardClearance";
    problem = "must be 0 or more, is " + std::to_string(_hazardClearance);
    return false;
  }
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
  _hazards.reserve(64);
  _rows.reserve(512);
  _movingRows.reserve(64);
  _check.reserve(256);
  _planLines.reserve(32);
  _choice.reserve(32);
  _chosen.reserve(32);
  _plan.reserve(32);
}

void BlockSpawner::ReadShapes() {
  // Cleared in place: a spawner started again keeps its lists' room.
  _shapes.resize(static_cast<size_t>(kRowKinds));
  for (RowShape& shape : _shapes) {
    shape.cellsX.clear();
    shape.canMirror = false;
  }
  for (int kind = 0; kind < kRowKinds && kind < static_cast<int>(_blockLineTemplates.size()); ++kind) {
    const Engine::Template* t = _blockLineTemplates[static_cast<size_t>(kind)].get();
    if (!t) continue;
    RowShape& shape = _shapes[static_cast<size_t>(kind)];
    CellsX(*t, "_cells", shape.cellsX);
    const nlohmann::json* mirror = t->RootComponentField("_mirror");
    shape.canMirror = mirror && mirror->is_boolean() && mirror->get<bool>();
  }
  _bonusCellsX.clear();
  if (const Engine::Template* t = _bonusLineTemplate.get()) CellsX(*t, "_blocks", _bonusCellsX);
  _hazardShapes.clear();
  for (const HazardLineSet& set : _hazardLines) {
    TrackWay::Box box;
    if (const Engine::Template* t = set.Template.get()) {
      const Engine::Vec3 scale = t->RootScale();
      const Engine::Vec3 center = RootVec3(*t, "center", Engine::Vec3(0.0f)) * scale;
      const Engine::Vec3 half = RootVec3(*t, "size", Engine::Vec3(1.0f)) * scale * 0.5f;
      box = {center.x - std::fabs(half.x), center.x + std::fabs(half.x), center.z - std::fabs(half.z),
             center.z + std::fabs(half.z)};
    }
    _hazardShapes.push_back(box);
  }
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
  const BaseCore::IVehicle* player = BaseCore::Controllers::Vehicle();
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
  // The stage and the level do not change during a run: the next stage is
  // a new run.
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  _stage = state ? state->PlayerStage() : 0;
  _playerLevel = state ? state->PlayerLevel() : 0;
  if (const BaseCore::IVehicle* player = BaseCore::Controllers::Vehicle(); player && player->PlayerSettings().speed > 0)
    _forwardSpeed = player->PlayerSettings().speed;
  _presetProbs.assign(_blockLinePresets.size(), 0.0f);
  _presetsLaid = 0;
  _bonusLinesLaid = 0;
  _bonusLinesDropped = 0;
  _enemiesLaid = 0;
  _hazardsLaid = 0;
  _hazardDetours = 0;
  _rows.clear();
  _movingRows.clear();
  _plan.clear();
  ReadShapes();
  CollectLevelHazards();
  _reach = TrackWay::Reach{};
  _reachZ = _nextPoint.z - kLookAround;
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
  // Updated after the gap and not per line, so all lines of a preset share one progress. On a
  // track of 100 units, a first preset of 5 lines with a gap of 5 brings _distance to 10 and
  // progress to 0.1.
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
    // How far along the stretch the preset would end; a preset not on the
    // player's level never fits (not even as the draw's fallback).
    auto fits = [&](size_t i) {
      if (!_blockLinePresets[i]->ComesOnLevel(_playerLevel)) return 2.0f;
      return (_distance + static_cast<float>(_blockLinePresets[i]->Lines().size())) / _totalDistance;
    };
    for (size_t i = 0; i < count; ++i)
      _presetProbs[i] = fits(i) > 1 ? 0.0f : _blockLinePresets[i]->GetProb(_progress, _stage, _playerLevel);
    bool laid = false, refused = false;
    for (size_t attempt = 0; attempt < 2 * count; ++attempt) {
      const int k = BlockFactory::Choose(_presetProbs);
      if (fits(static_cast<size_t>(k)) < 1) {
        // No layout of it leaves a way past a hazard here: another one.
        if (!PlanPreset(k)) {
          _presetProbs[static_cast<size_t>(k)] = 0;
          refused = true;
          continue;
        }
        // Laid as a sequence of its own, so that stopping the loop lets a
        // preset being laid finish.
        const Engine::SequenceHandle preset = StartSequence(SpawnPreset(k));
        co_await Engine::WaitFor(preset);
        laid = true;
        break;
      }
    }
    // Nothing fits beside the hazard: try a unit further on.
    if (!laid && refused) {
      Advance(1);
      _progress = _distance / _totalDistance;
      ++_hazardDetours;
      Commit();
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
  // The layout chosen near a hazard (empty: as drawn). PlanPreset ran just
  // before and nothing plans again while this preset is laid.
  const bool planned = _plan.size() == preset.Lines().size();
  for (size_t i = 0; i < preset.Lines().size(); ++i) {
    const BaseCore::BlockLineType type = preset.Lines()[i];
    const int index = static_cast<int>(type);
    if (type == BaseCore::BlockLineType::Enemy) {
      SpawnEnemy();
      _movingRows.push_back(_nextPoint.z);
      Advance(1);
      continue;
    }
    if (type == BaseCore::BlockLineType::Hazard) {
      if (planned) SpawnHazard(_planLines[i].hazardSet, _plan[i]);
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
      if (planned && IsRow(index) && line->Mirrored() != (_plan[i] == 1)) {
        line->SetMirrored(_plan[i] == 1);
        ++_hazardDetours;
      }
      if (IsRow(index)) AddRowBoxes(index, line->Mirrored(), _nextPoint.z, _rows);
      else _movingRows.push_back(_nextPoint.z);
      line->SetProgress(_progress);
      co_await line->SpawnBlocksSequence(_progress);
    }
    Advance(1);
  }
  _plan.clear();
  AdvanceGap();
  Commit();
  ++_presetsLaid;
  _spawningPreset = false;
}

void BlockSpawner::SpawnBonusLine() {
  if (!_bonusLineTemplate) return;
  // Beside a hazard, a few units on until its blocks leave a way through.
  if (NearHazard(_nextPoint.z, _nextPoint.z)) {
    for (int tries = 0; tries < kBonusTries && (_distance + 1) / _totalDistance < 1; ++tries) {
      const float to = _nextPoint.z + kLookAround;
      GatherAround(_reachZ, to);
      // GatherAround puts the hazards first, then the rows.
      size_t fixed = 0;
      for (const TrackWay::Box& b : _hazards) fixed += Overlaps(b, _reachZ - kReachBack, to + kReachBack) ? 1 : 0;
      const size_t own = _check.size();
      AddBonusBoxes(_nextPoint.z, _check);
      bool clear = true;
      for (size_t b = own; b < _check.size(); ++b) clear = clear && BlockClear(_check[b], 0, fixed);
      if (clear && WayOn(to)) break;
      Advance(1);
      ++_hazardDetours;
    }
  }
  AddBonusBoxes(_nextPoint.z, _rows);
  Engine::Transform* parent = _blocksParent ? _blocksParent.Get() : transform();
  Engine::GameObject* go = SimplePool::RixPool::GetObject(_bonusLineTemplate, _nextPoint, Engine::Identity(), parent);
  go->SetActive(true);
  _laid.push_back(go);
  if (BonusLine* line = go->GetComponent<BonusLine>()) line->ShowBonuses(_progress);
  ++_bonusLinesLaid;
  ++TotalBonusLines;
  Advance(1);
  AdvanceGap();
  Commit();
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
  Engine::ScratchVector<ILaidPiece*, ILaidPiece> parts;
  go->GetComponents(*parts);
  for (ILaidPiece* part : *parts) part->Rehome();
  for (ILaidPiece* part : *parts) part->Lay(_progress);
  ++_enemiesLaid;
  ++EnemyShotStats::laid;
}

void BlockSpawner::SpawnHazard(int set, int lane) {
  if (set < 0 || set >= static_cast<int>(_hazardLines.size())) return;
  const HazardLineSet& hazard = _hazardLines[static_cast<size_t>(set)];
  if (!hazard.Template || lane < 0 || lane >= static_cast<int>(hazard.Lanes.size())) return;
  const float x = hazard.Lanes[static_cast<size_t>(lane)];
  Engine::Transform* parent = _blocksParent ? _blocksParent.Get() : transform();
  Engine::GameObject* go =
      SimplePool::RixPool::GetObject(hazard.Template, _nextPoint + Engine::Vec3(x, 0, 0), Engine::Identity(), parent);
  go->SetActive(true);
  _laid.push_back(go);
  AddHazardBox(set, lane, _nextPoint.z, _hazards);
  ++_hazardsLaid;
}

TrackWay::Vehicle BlockSpawner::WayVehicle() const {
  TrackWay::Vehicle v;
  v.forward = _forwardSpeed;
  v.side = _sideSpeed;
  return v;
}

void BlockSpawner::CollectLevelHazards() {
  _hazards.clear();
  Engine::Transform* root = transform()->root();
  if (!root) return;
  const float from = _nextPoint.z - kLookAround;
  const float to = (_endPoint ? _endPoint->position().z : _nextPoint.z) + kLookAround;
  // The level's obstacles (Hazard is their base, below this layer).
  Engine::ScratchVector<Hazard*, BlockSpawner> found;
  root->gameObject()->GetComponentsInChildren(*found);
  const Engine::Transform* own = _blocksParent ? _blocksParent.Get() : transform();
  for (const Hazard* o : *found) {
    // What this spawner laid, and a boss's blocks and thorns, are no fixed hazard.
    if (o->transform()->IsChildOf(own) || o->GetComponentInParent<IBossRoot>()) continue;
    const Engine::Collider* col = o->gameObject()->GetComponent<Engine::Collider>();
    if (!col || !col->isActiveAndEnabled()) continue;
    const Engine::Bounds b = col->bounds();
    TrackWay::Box box{b.min().x, b.max().x, b.min().z, b.max().z};
    // A moving one over all it can reach (as the bot sees it).
    if (const IHazardReach* reach = o->GetComponentInParent<IHazardReach>())
      reach->WidenReach(*o->transform(), *col, b, box);
    if (Overlaps(box, from, to)) _hazards.push_back(box);
  }
}

bool BlockSpawner::NearHazard(float z0, float z1) const {
  const float reach = std::max(kLookAround, _hazardClearance + 1);
  for (const TrackWay::Box& b : _hazards)
    if (Overlaps(b, z0 - reach, z1 + reach)) return true;
  return false;
}

void BlockSpawner::AddRowBoxes(int kind, bool mirrored, float z, std::vector<TrackWay::Box>& out) const {
  if (!IsRow(kind) || static_cast<size_t>(kind) >= _shapes.size()) return;
  const float x0 = _nextPoint.x;
  for (float cx : _shapes[static_cast<size_t>(kind)].cellsX) {
    const float x = x0 + (mirrored ? -cx : cx);
    out.push_back({x - kBlockHalf, x + kBlockHalf, z - kBlockHalf, z + kBlockHalf});
  }
}

void BlockSpawner::AddBonusBoxes(float z, std::vector<TrackWay::Box>& out) const {
  for (float cx : _bonusCellsX) {
    const float x = _nextPoint.x + cx;
    out.push_back({x - kBlockHalf, x + kBlockHalf, z - kBlockHalf, z + kBlockHalf});
  }
}

void BlockSpawner::AddHazardBox(int set, int lane, float z, std::vector<TrackWay::Box>& out) const {
  if (set < 0 || set >= static_cast<int>(_hazardLines.size()) || static_cast<size_t>(set) >= _hazardShapes.size())
    return;
  const HazardLineSet& hazard = _hazardLines[static_cast<size_t>(set)];
  if (lane < 0 || lane >= static_cast<int>(hazard.Lanes.size())) return;
  const TrackWay::Box& shape = _hazardShapes[static_cast<size_t>(set)];
  const float x = _nextPoint.x + hazard.Lanes[static_cast<size_t>(lane)];
  out.push_back({x + shape.x0, x + shape.x1, z + shape.z0, z + shape.z1});
}

bool BlockSpawner::PlanPreset(int presetID) {
  _plan.clear();
  const std::vector<BaseCore::BlockLineType>& lines = _blockLinePresets[static_cast<size_t>(presetID)]->Lines();
  const float z0 = _nextPoint.z, z1 = z0 + static_cast<float>(lines.size()) - 1;
  bool hasHazard = false;
  for (BaseCore::BlockLineType type : lines) hasHazard |= type == BaseCore::BlockLineType::Hazard;
  if (!hasHazard && !NearHazard(z0, z1)) return true;  // nothing near: as drawn
  _planLines.clear();
  int layouts = 1;
  for (BaseCore::BlockLineType type : lines) {
    PlanLine& line = _planLines.emplace_back();
    line.kind = static_cast<int>(type);
    if (IsRow(line.kind) && static_cast<size_t>(line.kind) < _shapes.size() &&
        _shapes[static_cast<size_t>(line.kind)].canMirror)
      line.choices = 2;
    if (type == BaseCore::BlockLineType::Hazard && !_hazardLines.empty()) {
      line.hazardSet = Engine::Random::Range(0, static_cast<int>(_hazardLines.size()));
      line.choices = std::max(1, static_cast<int>(_hazardLines[static_cast<size_t>(line.hazardSet)].Lanes.size()));
    }
    layouts = std::min(kMaxLayouts, layouts * line.choices);
  }
  // Every layout in turn (each entry's choice a digit); one of those that
  // fit is taken, each as likely as the others.
  _fits = 0;
  _choice.assign(_planLines.size(), 0);
  for (int n = 0; n < layouts; ++n) {
    int rest = n;
    for (size_t i = 0; i < _planLines.size(); ++i) {
      _choice[i] = rest % _planLines[i].choices;
      rest /= _planLines[i].choices;
    }
    if (!LayoutFits(_planLines, _choice, z0)) continue;
    ++_fits;
    if (Engine::Random::Range(0, _fits) == 0) _chosen = _choice;
  }
  if (_fits == 0) {
    ++_hazardDetours;
    return false;
  }
  _plan = _chosen;
  return true;
}

bool BlockSpawner::BlockClear(const TrackWay::Box& block, size_t first, size_t end) const {
  // In line with a hazard: the vehicle's width either side of the block.
  constexpr float kInLine = 0.85f;
  for (size_t h = first; h < end; ++h) {
    const TrackWay::Box& hazard = _check[h];
    if (hazard.x1 <= block.x0 - kInLine || hazard.x0 >= block.x1 + kInLine) continue;
    // Before the hazard, the margin: breaking through the block must not
    // drive the vehicle into it. After it, only not touching.
    if (block.z1 <= hazard.z0) {
      if (hazard.z0 - block.z1 < _rowMargin) return false;
    } else if (block.z0 < hazard.z1 + kTouch) {
      return false;
    }
  }
  return true;
}

bool BlockSpawner::LayoutFits(const std::vector<PlanLine>& lines, const std::vector<int>& choice, float z0) {
  const float last = z0 + static_cast<float>(lines.size()) - 1;
  const float to = last + kLookAround;
  _check.clear();
  for (const TrackWay::Box& b : _hazards)
    if (Overlaps(b, _reachZ - kReachBack, to + kReachBack)) _check.push_back(b);
  const size_t fixedHazards = _check.size();
  // The layout's own hazards first, so that the belts and enemies can be
  // held against them too.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == static_cast<int>(BaseCore::BlockLineType::Hazard))
      AddHazardBox(lines[i].hazardSet, choice[i], z0 + static_cast<float>(i), _check);
  const size_t hazards = _check.size();
  auto clear = [&](float z, size_t first, size_t end) {
    for (size_t h = first; h < end; ++h)
      if (Overlaps(_check[h], z - 0.5f - _hazardClearance, z + 0.5f + _hazardClearance)) return false;
    return true;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const int kind = lines[i].kind;
    const float z = z0 + static_cast<float>(i);
    if (kind == static_cast<int>(BaseCore::BlockLineType::Moving) ||
        kind == static_cast<int>(BaseCore::BlockLineType::Enemy)) {
      if (!clear(z, 0, hazards)) return false;
    }
  }
  // The belts and enemies laid before keep their distance from new hazards.
  for (float z : _movingRows)
    if (!clear(z, fixedHazards, hazards)) return false;
  // Blocks in line with a hazard keep theirs from it: the layout's own, and
  // those laid before from the layout's hazards.
  for (const TrackWay::Box& b : _rows)
    if (Overlaps(b, _reachZ - kReachBack, to + kReachBack)) {
      if (!BlockClear(b, fixedHazards, hazards)) return false;
      _check.push_back(b);
    }
  const size_t own = _check.size();
  for (size_t i = 0; i < lines.size(); ++i)
    if (IsRow(lines[i].kind)) AddRowBoxes(lines[i].kind, choice[i] == 1, z0 + static_cast<float>(i), _check);
  for (size_t b = own; b < _check.size(); ++b)
    if (!BlockClear(_check[b], 0, hazards)) return false;
  return WayOn(to);
}

void BlockSpawner::GatherAround(float z0, float z1) {
  _check.clear();
  for (const TrackWay::Box& b : _hazards)
    if (Overlaps(b, z0 - kReachBack, z1 + kReachBack)) _check.push_back(b);
  for (const TrackWay::Box& b : _rows)
    if (Overlaps(b, z0 - kReachBack, z1 + kReachBack)) _check.push_back(b);
}

bool BlockSpawner::WayOn(float to) {
  _trial = _reach;
  return _way.Sweep(_check.data(), _check.size(), _reachZ, to, WayVehicle(), _trial);
}

void BlockSpawner::Commit() {
  // Nothing laid from here on reaches further back than its rows' depth
  // and the vehicle's length with its margin (under 2 units).
  const int steps = static_cast<int>((_nextPoint.z - kReachBack - _reachZ) / TrackWay::kStep);
  if (steps <= 0) return;
  const float to = _reachZ + TrackWay::kStep * static_cast<float>(steps);
  GatherAround(_reachZ, to);
  // A way already lost (hazards placed with none between them) starts
  // afresh rather than shutting every row after it.
  if (!_way.Sweep(_check.data(), _check.size(), _reachZ, to, WayVehicle(), _reach)) _reach = TrackWay::Reach{};
  _reachZ = to;
  // What lies behind the carried reach no check looks at again (a long
  // stretch would otherwise keep every row it ever laid).
  const float behind = _reachZ - kReachBack - 1;
  auto passed = [behind](const TrackWay::Box& b) { return b.z1 < behind; };
  _rows.erase(std::remove_if(_rows.begin(), _rows.end(), passed), _rows.end());
  // Hazards stay while a preset after the spawn point could count as near
  // them.
  const float far = _reachZ + kReachBack - std::max(kLookAround, _hazardClearance + 1) - 1;
  _hazards.erase(std::remove_if(_hazards.begin(), _hazards.end(), [far](const TrackWay::Box& b) { return b.z1 < far; }),
                 _hazards.end());
  const float clear = behind - _hazardClearance - 1;
  _movingRows.erase(std::remove_if(_movingRows.begin(), _movingRows.end(), [clear](float z) { return z < clear; }),
                    _movingRows.end());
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
    // Objects that are gone or switched off are passed over, so a line already handed back is not
    // returned a second time.
    if (!go || !go->activeSelf()) continue;
    if (BlockLine* line = go->GetComponent<BlockLine>()) line->Recycle();
    else if (BonusLine* bonus = go->GetComponent<BonusLine>()) bonus->Recycle();
    else SimplePool::RixPool::ReturnObject(go);
  }
  // Emptied so that a later run does not recycle pooled objects that may by then be in use
  // elsewhere.
  _laid.clear();
}

}  // namespace Game
