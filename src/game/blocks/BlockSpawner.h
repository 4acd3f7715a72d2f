#pragma once
// Fills a level's track with rows of blocks just ahead of the vehicle. A
// spawn point walks from _startPoint towards _endPoint; whenever the vehicle
// is within _spawnDistance of it, a preset (BlockLinePresetSO) is drawn by
// its weight at the spawn point's progress on the player's stage (read when
// the run starts) and its lines are laid one unit
// apart, followed by a random gap. A preset that would run past the end is
// never laid. When OnBonusNeed is raised (the power-up pacing asks for a
// gate row), a bonus line is laid at the spawn point on the next pass, after
// any preset being laid. Once the spawn point has reached the end of the
// stretch, a bonus line asked for is laid at the end of it (progress 1)
// while the vehicle is at least kLateBonusLead short of the end, and dropped
// after that (counted in BonusLinesDropped).
//
// One per level template; the level's start sequence calls Initiation, the
// end of the run (OnGameFinished) stops it. Lines, cells and bonus lines
// come from the scene's pool, under _blocksParent; lines the vehicle has
// left behind go back to the pool while the run goes on, and everything
// still laid goes back when the spawner is switched off (the level going
// away), so pooled objects never die with a level. Main thread.
//
// A preset's Enemy entry lays a track enemy instead of blocks: one of
// _enemyLines drawn at random, standing at one of that set's lanes (x across
// the track, drawn too), pooled and recycled like the lines; its hit points
// (EnemyHitPoints.Lay) follow the spawn point's progress. A Hazard entry
// lays a fixed hazard of _hazardLines the same way (a spike bar between
// rows), at a lane that leaves a way through.
//
// Hazards: the level's own (every Obstacle placed in it, found when the run
// starts: spike bars, swinging bars, blades, over all they can reach) and
// those of Hazard entries. Near one, a preset is laid only in a layout that
// leaves the vehicle a way through at its speed (TrackWay: the rows with the
// hazards and the rows laid just before, the vehicle moving sideways at
// _sideSpeed at most), and no block stands within _rowMargin before a hazard
// in line with it; a Line whose way is shut is laid mirrored, another
// preset is drawn when none of its layouts fits, and when none fits the
// spawn point moves on a unit. Belts and track enemies (their ways move)
// keep _hazardClearance from any hazard along the track. Away from the
// hazards laying is exactly as without them. Presets are also kept to
// their player levels (BlockLinePresetSO._fromLevel, _toLevel).
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "engine/Template.h"
#include "game/blocks/BlockLinePresetSO.h"
#include "game/blocks/TrackWay.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace Game {

// What an Enemy entry of a preset may lay: a template with EnemyHitPoints on
// its root, and the places across the track it may stand at.
struct EnemyLineSet {
  Engine::TemplateRef Template;
  std::vector<float> Lanes;  // world x offsets from the spawn point; one drawn each time

  static void Reflect(Engine::ClassBuilder<EnemyLineSet>& b) {
    b.Field("Template", &EnemyLineSet::Template).Field("Lanes", &EnemyLineSet::Lanes);
  }
};

// What a Hazard entry may lay: a template with an Obstacle and its box
// collider on the root (a fixed hazard), and the lanes it may stand at.
struct HazardLineSet {
  Engine::TemplateRef Template;
  std::vector<float> Lanes;  // world x offsets from the spawn point

  static void Reflect(Engine::ClassBuilder<HazardLineSet>& b) {
    b.Field("Template", &HazardLineSet::Template).Field("Lanes", &HazardLineSet::Lanes);
  }
};

class BlockSpawner : public Engine::Component {
 public:
  Engine::Ref<Engine::Transform> _startPoint;
  Engine::Ref<Engine::Transform> _endPoint;
  Engine::Ref<Engine::Transform> _blocksParent;
  float _spawnDistance = 10;
  float _stepAfterMin = 5;
  float _stepAfterMax = 5;
  // Entry i is the template of BlockLineType value i (Line, Chess_2, Chess_3, Moving).
  std::vector<Engine::TemplateRef> _blockLineTemplates;
  Engine::TemplateRef _bonusLineTemplate;
  std::vector<BlockLinePresetSO*> _blockLinePresets;
  // The enemies of Enemy entries (needed when a preset has one).
  std::vector<EnemyLineSet> _enemyLines;
  // The hazards of Hazard entries (needed when a preset has one).
  std::vector<HazardLineSet> _hazardLines;
  // Near hazards: the sideways speed (units per second) a way through may
  // ask of the vehicle, how far before a hazard a block in line with it
  // stands (edge to edge: a hazard is never right behind blocks the guns
  // clear away) and how far belts and enemies keep from any hazard.
  float _sideSpeed = 5;
  float _rowMargin = 3;
  float _hazardClearance = 6;
  // Lines further than this behind the vehicle go back to the pool.
  float _recycleBehind = 12;
  // The least track (world units) between the vehicle and a bonus line laid
  // at the end of a full stretch: about a second at the vehicle's speed.
  static constexpr float kLateBonusLead = 6;
  // What "the vehicle" is: the player's vehicle when empty (tests set one).
  Engine::Ref<Engine::Transform> _vehicle;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Checks that every preset with stage windows has one for each stage the
  // player can reach (the difficulty settings' LevelStages), once every
  // service exists.
  void Start() override;
  // Checks the line templates against the line kinds, the presets, and the
  // enemy sets against the presets that use them.
  bool ValidateData(std::string& field, std::string& problem) const override;

  // Starts laying: called by the level's start sequence.
  void Initiation();
  // Stops the checking loop (handler of OnGameFinished); a preset being
  // laid is finished.
  void StopSpawn();
  // Handler of OnBonusNeed: a bonus line is due.
  void OnBonusNeed();

  Engine::Sequence CheckLineDistance();
  Engine::Sequence SpawnPreset(int presetID);
  void SpawnBonusLine();
  // A bonus line asked for after the stretch is full (see above).
  void SpawnLateBonusLine();
  // Lays one enemy of an Enemy entry at the spawn point (no advance).
  void SpawnEnemy();
  // Lays the hazard of a Hazard entry at the spawn point (no advance): the
  // set and lane of the layout chosen for the preset.
  void SpawnHazard(int set, int lane);

  const Engine::Vec3& NextPoint() const { return _nextPoint; }
  float SpawnProgress() const { return _progress; }
  // The stage whose preset windows this run draws from (0-based).
  int Stage() const { return _stage; }
  float Distance() const { return _distance; }
  float TotalDistance() const { return _totalDistance; }
  bool BonusNeedSpawn() const { return _bonusNeedSpawn; }
  bool IsSpawningPreset() const { return _spawningPreset; }
  const std::vector<float>& PresetProbs() const { return _presetProbs; }
  // Presets and bonus lines laid since Initiation (tests, statistics).
  int PresetsLaid() const { return _presetsLaid; }
  int BonusLinesLaid() const { return _bonusLinesLaid; }
  // Bonus requests that came too late to be laid (the vehicle at the end).
  int BonusLinesDropped() const { return _bonusLinesDropped; }
  int EnemiesLaid() const { return _enemiesLaid; }
  int HazardsLaid() const { return _hazardsLaid; }
  // The player level whose presets this run draws from (0-based).
  int PlayerLevel() const { return _playerLevel; }
  // What the checks near hazards see (world x and z): the level's hazards
  // and those laid, and the block rows laid so far.
  const std::vector<TrackWay::Box>& HazardBoxes() const { return _hazards; }
  const std::vector<TrackWay::Box>& RowBoxes() const { return _rows; }
  // Presets laid in another layout than drawn, or drawn again, and units
  // skipped, because of a hazard (tests, statistics).
  int HazardDetours() const { return _hazardDetours; }

  static inline int64_t TotalBonusLines = 0;  // --stats

  static void Reflect(Engine::ClassBuilder<BlockSpawner>& b) {
    b.Field("_startPoint", &BlockSpawner::_startPoint)
        .Field("_endPoint", &BlockSpawner::_endPoint)
        .Field("_blocksParent", &BlockSpawner::_blocksParent)
        .Field("_spawnDistance", &BlockSpawner::_spawnDistance)
        .Field("_stepAfterMin", &BlockSpawner::_stepAfterMin)
        .Field("_stepAfterMax", &BlockSpawner::_stepAfterMax)
        .Field("_blockLineTemplates", &BlockSpawner::_blockLineTemplates)
        .Field("_bonusLineTemplate", &BlockSpawner::_bonusLineTemplate)
        .Field("_blockLinePresets", &BlockSpawner::_blockLinePresets)
        .Field("_enemyLines", &BlockSpawner::_enemyLines)
        .Field("_hazardLines", &BlockSpawner::_hazardLines)
        .Field("_sideSpeed", &BlockSpawner::_sideSpeed)
        .Field("_rowMargin", &BlockSpawner::_rowMargin)
        .Field("_hazardClearance", &BlockSpawner::_hazardClearance)
        .Field("_recycleBehind", &BlockSpawner::_recycleBehind);
  }

 private:
  // One entry of a preset as the check near hazards sees it.
  struct PlanLine {
    int kind = 0;        // the BlockLineType value
    int choices = 1;     // layouts: 2 for a line that can be mirrored, the lanes of a hazard set
    int hazardSet = -1;  // a Hazard entry's set, drawn for this try
  };
  // The cells (x across the line) of each block line kind, read from the
  // templates, and whether it can be laid mirrored.
  struct RowShape {
    std::vector<float> cellsX;
    bool canMirror = false;
  };

  bool VehiclePosition(Engine::Vec3& out) const;
  void ReadShapes();
  void CollectLevelHazards();
  // Whether a hazard lies near [z0, z1] along the track, so that what is laid
  // there has to be checked.
  bool NearHazard(float z0, float z1) const;
  // Chooses how preset `presetID` is laid at the spawn point: false when no
  // layout of it leaves a way through; otherwise _plan holds the layout
  // (empty: as drawn, nothing near).
  bool PlanPreset(int presetID);
  // Whether a block keeps its distance from the hazards _check[first, end)
  // in line with it: _rowMargin before one, clear of it after.
  bool BlockClear(const TrackWay::Box& block, size_t first, size_t end) const;
  // Whether one layout (choice per entry) leaves a way through.
  bool LayoutFits(const std::vector<PlanLine>& lines, const std::vector<int>& choice, float z0);
  // The bonus line's blocks at z, as boxes.
  void AddBonusBoxes(float z, std::vector<TrackWay::Box>& out) const;
  void AddRowBoxes(int kind, bool mirrored, float z, std::vector<TrackWay::Box>& out) const;
  void AddHazardBox(int set, int lane, float z, std::vector<TrackWay::Box>& out) const;
  TrackWay::Vehicle WayVehicle() const;
  // Carries where the vehicle can be up to just short of the spawn point
  // (nothing laid later reaches back there) through what is laid: the
  // checks start from it.
  void Commit();
  // Whether the boxes of _check, from where the vehicle can be now, leave a
  // way on to `to`.
  bool WayOn(float to);
  // Gathers the level's hazards and the rows laid that meet [z0, z1] into
  // _check (cleared first).
  void GatherAround(float z0, float z1);
  void Advance(float units);
  void AdvanceGap();
  void RecyclePassed();
  void RecycleAll();

  Engine::SequenceHandle _sequenceCheckLineDistance{};
  bool _checking = false;
  Engine::Vec3 _nextPoint{0.0f};
  float _progress = 0;
  float _totalDistance = 0;
  float _distance = 0;
  int _stage = 0;
  std::vector<float> _presetProbs;
  bool _bonusNeedSpawn = false;
  bool _spawningPreset = false;
  int _presetsLaid = 0;
  int _bonusLinesLaid = 0;
  int _bonusLinesDropped = 0;
  int _enemiesLaid = 0;
  int _hazardsLaid = 0;
  int _hazardDetours = 0;
  int _playerLevel = 0;
  float _forwardSpeed = 5.5f;
  TrackWay _way;
  TrackWay::Reach _reach, _trial;  // committed up to _reachZ; a check's copy
  float _reachZ = 0;
  std::vector<RowShape> _shapes;             // per line kind Line, Chess_2, Chess_3
  std::vector<float> _bonusCellsX;           // the bonus line's blocks
  std::vector<TrackWay::Box> _hazardShapes;  // per _hazardLines entry, about where it stands
  std::vector<TrackWay::Box> _hazards;       // the level's and those laid
  std::vector<TrackWay::Box> _rows;          // blocks of the rows laid
  std::vector<float> _movingRows;            // z of the belts and enemies laid
  std::vector<TrackWay::Box> _check;         // one check's boxes
  std::vector<PlanLine> _planLines;          // the preset being planned
  std::vector<int> _choice, _chosen;         // a layout tried, the one picked
  std::vector<int> _plan;                    // the layout to lay (empty: as drawn)
  int _fits = 0;                             // layouts that fit, while planning
  // Lines, bonus lines and enemies in the scene, oldest first. A piece that
  // went back to the pool by itself (a picked bonus line, a broken enemy)
  // may be laid again further on and then stands here twice.
  std::vector<Engine::Ref<Engine::GameObject>> _laid;
};

}  // namespace Game
