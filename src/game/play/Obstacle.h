#pragma once
// A dangerous thing on the track (a thorn, an enemy shot, a wall of spikes):
// touching it destroys the vehicle unless it carries a shield, which then
// loses a level and the obstacle's owner goes away (OnShieldContact). Its two
// moments (OnShieldContact, OnVehicleHit) are those of its base, the Hazard of
// shooting, which enemy bullets, blocks and flashes subscribe to.
#include "engine/Component.h"
#include "engine/Reflection.h"
#include "game/shooting/Hazard.h"

namespace Game {

class Obstacle : public Hazard {
 public:
  Obstacle() {
    MarkTracked();  // the autoplay bot looks for every one each frame
  }
  float _damage = 1;

  void OnTriggerEnter(Engine::Collider* other) override;
  // The vehicle's collider `other` touches this obstacle: the run is lost,
  // or a shield level spent. OnTriggerEnter, and the vehicle when loose
  // cubes hold it back just short of the trigger (Player).
  void Touch(Engine::Collider* other);

  static void Reflect(Engine::ClassBuilder<Obstacle>& b) { b.Field("_damage", &Obstacle::_damage); }
};

// The end of the track: the vehicle entering it starts the boss fight.
class Finish : public Engine::Component {
 public:
  void OnTriggerEnter(Engine::Collider* other) override;
  static void Reflect(Engine::ClassBuilder<Finish>&) {}
};

}  // namespace Game
