#pragma once
// A dangerous thing on the track (a thorn, an enemy shot, a wall of spikes):
// touching it destroys the vehicle unless it carries a shield, which then
// loses a level and the obstacle's owner goes away (OnShieldContact).
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Reflection.h"

namespace Game {

class Obstacle : public Engine::Component {
 public:
  Obstacle() {
    MarkTracked();  // the autoplay bot looks for every one each frame
    // Its shot, its flash and its block subscribe when a pooled copy is used.
    OnShieldContact.Reserve(2);
    OnVehicleHit.Reserve(1);
  }
  float _damage = 1;
  Engine::Event<> OnShieldContact;
  // Raised after this obstacle destroyed an unshielded vehicle.
  Engine::Event<> OnVehicleHit;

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
