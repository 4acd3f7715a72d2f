/*
 * Gives a shooting enemy its block's hit points and ties its gun to that block's life. Each enable
 * clears _laid; then either a caller's Lay or the first Update sets up the block and the gun, and
 * the block's OnBroken event ends in Broken, which switches the gun off.
 */
#include "game/boss/EnemyHitPoints.h"

#include <cmath>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/PlayerState.h"
#include "engine/GameObject.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/Difficulty.h"
#include "game/shooting/EnemyShotStats.h"
#include "game/shooting/Properties.h"
#include "game/voxel/BlockBuilder.h"

namespace Game {

CD_REGISTER_COMPONENT(EnemyHitPoints);

bool EnemyHitPoints::ValidateData(std::string& field, std::string& problem) const {
  if (!(_hitPointsMult > 0) || !std::isfinite(_hitPointsMult)) {
    field = "_hitPointsMult";
    problem = "must be above 0 (a multiple of a block's hit points), is " + std::to_string(_hitPointsMult);
    return false;
  }
  if (!(_progress >= 0 && _progress <= 1)) {
    field = "_progress";
    problem = "must lie within 0 to 1 (the place along the track), is " + std::to_string(_progress);
    return false;
  }
  return true;
}

// Only the block is required; the gun may be empty, and the code using it checks for that.
bool EnemyHitPoints::ValidateLinks(std::string& field, std::string& problem) const {
  if (!_block) {
    field = "EnemyHitPoints._block";
    problem = "needs the Block3D that holds the enemy's hit points";
    return false;
  }
  return true;
}

// Falls back to level 0, stage 0, a multiplier of 1 and a base of 10 when their sources are
// absent, so with none of them the result is 10.
float EnemyHitPoints::BlockHitPoints(float progress) {
  const BaseCore::PlayerState* state = BaseCore::App::PlayerState();
  const int level = state ? state->PlayerLevel() : 0;
  const int stage = state ? state->PlayerStage() : 0;
  const Difficulty* difficulty = BaseCore::Controllers::Difficulty.Get();
  const float mult = difficulty ? difficulty->GetTotalMult(level, stage, progress) : 1.0f;
  const float baseHP = difficulty && difficulty->Settings() ? difficulty->Settings()->BlockBaseHP() : 10.0f;
  return mult * baseHP;
}

void EnemyHitPoints::OnEnable() {
  // Lay has to come after the enable: a call made before it is forgotten here, and the next Update
  // would lay the enemy again at _progress.
  _laid = false;
  if (Block3D* block = _block.Get()) block->OnBroken.Subscribe(this, &EnemyHitPoints::Broken);
}

void EnemyHitPoints::OnDisable() {
  if (Block3D* block = _block.Get()) block->OnBroken.Unsubscribe(this, &EnemyHitPoints::Broken);
}

void EnemyHitPoints::Update() {
  // Nobody laid it this time (a boss's flank, a showcase): its own place.
  if (!_laid) Lay(_progress);
}

void EnemyHitPoints::Lay(float progress) {
  // Set before the block is checked, so an enemy without a block does not retry every frame.
  _laid = true;
  Block3D* block = _block.Get();
  if (!block) return;
  // The burst fills the block's volume box (when it names one) with cubes
  // rather than a block-sized lump at the enemy's feet.
  if (BlockBuilder* builder = block->gameObject()->GetComponent<BlockBuilder>();
      builder && builder->CubesCount() == 0 && builder->Volume())
    builder->InitVolume(nullptr);
  // With a difficulty multiplier of 2.5, a base of 10 and _hitPointsMult at 2, the block starts
  // with 50.
  block->Initialize(BlockHitPoints(progress) * _hitPointsMult);
  // Switching the gun back on restarts its random first delay.
  if (PropertiesEnemyShoot* gun = _gun.Get(); gun && !gun->enabled()) gun->SetEnabled(true);
}

void EnemyHitPoints::Broken() {
  ++EnemyShotStats::destroyed;
  if (PropertiesEnemyShoot* gun = _gun.Get()) gun->SetEnabled(false);
}

}  // namespace Game
