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
#include <vector>

#include "engine/Component.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Reflection.h"
#include "engine/Sequence.h"

namespace Engine {
class Transform;
}

namespace Game {

class Block3D;
class WeaponBonusController;

class BossAI : public Engine::Component {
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

  void Awake() override;
  void Update() override;
  // Every direct child of _blocksParent carries a Block3D.
  bool ValidateLinks(std::string& field, std::string& problem) const override;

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
  // The blocks' starting hit points: 0.75 x the difficulty at the end of the
  // track x the base hit points (before each block's class and random factor).
  static float StartHP();

  static void Reflect(Engine::ClassBuilder<BossAI>& b);

 private:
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
};

}  // namespace Game
