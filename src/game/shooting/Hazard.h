#pragma once
// A dangerous thing on the track as what belongs to it hears of it: an enemy
// bullet, a block's thorns and the shield's flash subscribe to its two
// moments. The hazard itself, and what touching it does to the vehicle, is
// play's Obstacle (game/play/Obstacle.h), which derives from this.
#include "engine/Component.h"
#include "engine/Event.h"

namespace Game {

class Hazard : public Engine::Component {
 public:
  Hazard() {
    // Its shot, its flash and its block subscribe when a pooled copy is used.
    OnShieldContact.Reserve(2);
    OnVehicleHit.Reserve(1);
  }
  // A shielded vehicle touched it: a shield level was spent, and what owns
  // the hazard goes away.
  Engine::Event<> OnShieldContact;
  // It destroyed an unshielded vehicle.
  Engine::Event<> OnVehicleHit;
};

// The end of the play area as bullets see it (play's Destructor): a bullet
// whose border sweep reaches one ends its flight there.
class IPlayAreaEnd {
 public:
  virtual ~IPlayAreaEnd() = default;
};

}  // namespace Game
