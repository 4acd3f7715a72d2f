#pragma once
// Counts of the enemies' shots over a process, for the --stats line
// "enemy shots: N fired, A absorbed by the shield, F ended a run". The enemy
// gun counts bullets fired; an enemy bullet's ShieldHitFlash counts the hits
// on the shield and the hits that destroyed the vehicle. A second line,
// "enemies: L laid on the track, D destroyed", counts the enemies the block
// spawner laid and the enemies broken (shot down or rammed with a shield).
// Main thread only.
namespace Game {

struct EnemyShotStats {
  static inline long fired = 0;
  static inline long absorbed = 0;
  static inline long fatal = 0;
  static inline long laid = 0;
  static inline long destroyed = 0;
};

}  // namespace Game
