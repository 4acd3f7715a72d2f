#pragma once
// Makes a shooting enemy a target: its hit points live in a Block3D on the
// enemy (shown on its labels, paying coins, squashing on hits, bursting into
// cubes at zero, broken by a shielded ram), scaled like a block's with the
// player level, the stage and the place along the track, times
// _hitPointsMult. When the block breaks, the enemy's gun stops at once.
//
// The block spawner lays pooled enemies and calls Lay with the spawn point's
// progress; an enemy nobody lays (at a boss's flank, in a showcase) takes
// _progress on its first frame after each enable. Lay switches the gun back
// on, which restarts its random first delay. Main thread.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "game/blocks/Block3D.h"
#include "game/blocks/ILaidPiece.h"
#include "game/shooting/Properties.h"

namespace Game {

class EnemyHitPoints : public Engine::Component, public ILaidPiece {
 public:
  Engine::Ref<Block3D> _block;             // holds the hit points (and the solid collider bullets hit)
  Engine::Ref<PropertiesEnemyShoot> _gun;  // optional: stops when the block breaks
  float _hitPointsMult = 1;                // x the hit points of a block laid at the same place
  float _progress = 1;                     // the place along the track (0..1) when no spawner lays it

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Whole again, with the hit points of a block at `progress` along the
  // track times _hitPointsMult; the gun on.
  void Lay(float progress) override;

  // A block's starting hit points at `progress` for the current player
  // level and stage (before its colour class and the random spread).
  static float BlockHitPoints(float progress);

  bool ValidateData(std::string& field, std::string& problem) const override;
  bool ValidateLinks(std::string& field, std::string& problem) const override;

  static void Reflect(Engine::ClassBuilder<EnemyHitPoints>& b) {
    b.Field("_block", &EnemyHitPoints::_block)
        .Field("_gun", &EnemyHitPoints::_gun, Engine::kMayBeEmpty)
        .Field("_hitPointsMult", &EnemyHitPoints::_hitPointsMult)
        .Field("_progress", &EnemyHitPoints::_progress);
  }

 private:
  void Broken();

  bool _laid = false;
};

}  // namespace Game
