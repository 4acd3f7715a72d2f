#pragma once
// What the block spawner asks of the level's fixed hazards (play's Obstacle
// triggers, outside the rows it lays) before it checks its rows for a way
// through round them. Found on the obstacle's object or a parent.
//
// IHazardReach: a hazard that moves (the boss subsystem's MovingObstacle)
// widens the box of its collider to all it can reach.
// IBossRoot: the root of a boss (BossAI); its blocks and thorns are no fixed
// hazard of the track.
#include "game/blocks/TrackWay.h"

namespace Engine {
class Collider;
class Transform;
struct Bounds;
}  // namespace Engine

namespace Game {

class IHazardReach {
 public:
  virtual ~IHazardReach() = default;
  // `box` holds the world x and z of `bounds`, the bounds now of `collider`
  // on the hazard's object `part`; on return it holds all the motion covers.
  virtual void WidenReach(const Engine::Transform& part, const Engine::Collider& collider, const Engine::Bounds& bounds,
                          TrackWay::Box& box) const = 0;
};

class IBossRoot {
 public:
  virtual ~IBossRoot() = default;
};

}  // namespace Game
