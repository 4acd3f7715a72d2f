#pragma once
// The boss of a stage: a cluster of blocks that drives ahead of the vehicle,
// weaves from wall to wall, keeps within a band of distance in front of it
// and fires at it from its gun blocks. Thorn blocks below half of their hit
// points come loose and stay behind on the track; when no block is left the
// enemy bullets stop and the run is won one frame later.
//
// Sits on the root of each boss template (assets/templates/bosses/). The
// level instantiates it when the level is made; it stays idle until the
// level's BossInit (OnBossStart) calls Init, and goes with its level.
//
// A boss with a list of attacks (_attacks) plays them in order, round and
// round, one per shot period: aimed shots and spreads, each announced by its
// guns' tell (a glow that swells, a charging sound) before they fire, and
// thorns thrown into lanes of the track ahead of the vehicle, whose shadows
// show where they will land. Without attacks it fires as the plain boss
// does: the gun nearest the vehicle, straight back, pattern 0.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"
#include "engine/Template.h"
#include "game/blocks/IHazardReach.h"

namespace Engine {
class Transform;
}

namespace Game {

class Block3D;
class BossGun;
class WeaponBonusController;

enum class BossAttackKind : int32_t { Aimed = 0, Spread = 1, Thorns = 2 };
const Engine::EnumInfo& DescribeEnum(BossAttackKind);

// One attack of a boss's cycle (designer data).
struct BossAttack {
  BossAttackKind _kind = BossAttackKind::Aimed;
  float _tell = 0.6f;      // seconds of warning before the first shot (thorns: their fall)
  int _shots = 1;          // shots of a burst; thorns: how many lanes get one
  float _interval = 0.3f;  // seconds between the shots of a burst
  int _variant = 0;        // the gun's shot pattern (a spread's fan is pattern 1)
  float _speed = 0;        // bullet speed; 0 is the boss's _bulletSpeed
  bool _allGuns = false;   // every gun fires, not only the one nearest the vehicle

  static void Reflect(Engine::ClassBuilder<BossAttack>& b);
};

class BossAI : public Engine::Component, public IBossRoot {
 public:
  // --- designer data ---
  float _minShootPeriod = 1.5f;  // seconds between two shots
  float _maxShootPeriod = 2.5f;
  float _bulletSpeed = 5;
  Engine::LayerMask _wallsLayer;   // the track's side walls
  Engine::LayerMask _blocksLayer;  // pushes dropped thorns out of other blocks
  float _minDistance = 8;          // the band of distance kept to the vehicle
  float _maxDistance = 12;
  float _minFrontSpeed = 1;
  float _maxFrontSpeed = 1;
  float _minSideSpeed = 1;
  float _maxSideSpeed = 1;
  Engine::Ref<Engine::Transform> _center;        // reference point of the cluster
  Engine::Ref<Engine::Transform> _blocksParent;  // direct parent of the boss's blocks
  // The name on the banner and over the hit-point bar ("SCOUT").
  std::string _displayName;
  // Added to the first shot period: the first shot comes this much later
  // than the usual rhythm.
  float _firstShotDelay = 4;
  // Scales the blocks' starting hit points (each boss's own toughness); a
  // block starts with at least one point whatever the scale.
  float _hitPointsScale = 1;
  std::vector<BossAttack> _attacks;
  // Thrown thorns: a pooled thorn block, dropped from _thornHeight onto
  // lanes _laneWidth apart across the track, _thornAhead in front of the
  // vehicle, with _thornHitPoints x the blocks' starting hit points.
  Engine::TemplateRef _thornTemplate;
  int _lanes = 5;
  float _laneWidth = 1.4f;
  float _thornAhead = 6.5f;
  float _thornHeight = 6;
  float _thornHitPoints = 0.25f;

  void Awake() override;
  void Update() override;
  // Every direct child of _blocksParent carries a Block3D.
  bool ValidateLinks(std::string& field, std::string& problem) const override;
  // Hit-point scales above 0, attacks that can be played (tells and intervals not negative, at least
  // one shot, a pattern number not negative), lanes to throw into, and a
  // thorn template with a Block3D on its root when an attack throws thorns.
  bool ValidateData(std::string& field, std::string& problem) const override;

  // Wakes the boss: hit points of its blocks, its guns, the first steering.
  // Called by the level's BossInit.
  void Init();

  // --- steps, public for the tests ---
  void DoRaycast();
  void CheckWalls();
  void StayNearTarget(const Engine::Vec3& position);
  void CheckBlocks();
  void SolveBounds();
  void Move();
  void Shoot();
  // Starts the next attack of _attacks (its tell first); returns how many
  // seconds it takes.
  float StartAttack();
  Engine::Sequence AttackSequence(BossAttack attack);
  Engine::Sequence DropThorn(Engine::Ref<Engine::Transform> thorn, Engine::Vec3 landing, float fallTime);
  Engine::Sequence MoveBlock(Engine::Ref<Engine::Transform> blockT);
  Engine::Sequence FinishGame();
  static Engine::Vec3 RotateAround(const Engine::Vec3& point, const Engine::Vec3& pivot, const Engine::Vec3& angles);
  float GetRandomRange(float min, float max);

  // --- queries ---
  bool IsAlive() const { return _isAlive; }
  const Engine::Vec3& MovingSpeed() const { return _movingSpeed; }
  void SetMovingSpeed(const Engine::Vec3& v) { _movingSpeed = v; }
  const std::vector<Engine::Ref<Block3D>>& Blocks() const { return _blocks; }
  const std::vector<Engine::Ref<WeaponBonusController>>& WeaponControllers() const { return _weaponControllers; }
  // Centre of the cluster in world space (_center + _centerOffset).
  Engine::Vec3 ClusterCenter() const;
  const Engine::Vec3& Size() const { return _size; }
  float ShootTime() const { return _shootTime; }
  float ShootPeriod() const { return _shootPeriod; }
  int AttackIndex() const { return _attackIndex; }
  // The hit points of the blocks that still count for the boss's defeat
  // (what _blocks holds: not the broken ones, not the dropped thorns), and
  // what all of them had when the fight began; the bar shows their ratio.
  float HitPointsLeft() const;
  float HitPointsAtStart() const { return _startHitPoints; }
  float HitPointsFraction() const;
  const std::string& DisplayName() const { return _displayName; }
  // The blocks' starting hit points: 0.75 x the difficulty at the end of the
  // track x the base hit points (before each block's class and random factor).
  static float StartHP();

  static void Reflect(Engine::ClassBuilder<BossAI>& b);

 private:
  // The guns that fire now: the one nearest the vehicle's x (the earlier on
  // a tie), or all of them; drops the broken ones from the list first.
  void ChooseGuns(bool all, std::vector<WeaponBonusController*>& out);
  float TargetX() const;

  std::vector<Engine::Ref<Block3D>> _blocks;
  std::vector<Engine::Ref<WeaponBonusController>> _weaponControllers;
  Engine::Vec3 _movingSpeed{0.0f};
  float _playerSpeed = 0;
  Engine::Ref<Engine::Transform> _target;
  float _movePeriod = 0.1f;
  float _moveTime = 0;
  float _shootTime = 0;
  float _shootPeriod = 0;
  bool _isAlive = false;
  bool _finishing = false;
  Engine::Vec3 _centerOffset{0.0f};
  Engine::Vec3 _size{0.0f};
  Engine::Rng _random;
  int _attackIndex = 0;
  float _startHitPoints = 0;
  std::vector<WeaponBonusController*> _firing;  // reused by every attack
  std::vector<Engine::Ref<WeaponBonusController>> _firingGuns;
  std::vector<int> _laneOrder;  // reused by the thorns
};

}  // namespace Game
