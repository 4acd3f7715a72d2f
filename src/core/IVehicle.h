#pragma once
// What the layers below play ask of the player's vehicle (game/play/
// Player.h): the numbers the guns, the bonus lines and the bosses read (the
// shot multipliers, ricochets, shield, its movement settings), where its body
// is, its power-up controllers that can still rise, and a shield level
// spent. Reached through the registry, Controllers::Vehicle(), or found on
// the vehicle's object (GetComponent<IVehicle>()).
#include <vector>

#include "core/PlayerSettings.h"

namespace Engine {
class Transform;
}
namespace Game {
class BonusController;
}

namespace BaseCore {

class IVehicle {
 public:
  virtual ~IVehicle() = default;

  // The upgrade times the power-up multiplier of the fire rate and of the
  // damage.
  virtual float ShootFireRateMult() const = 0;
  virtual float ShootDamageMult() const = 0;
  virtual int RicochetCount() const = 0;
  // The shield loses a level (at 0 it is gone).
  virtual void SpendShield() = 0;
  // The movement settings of the level (forward speed).
  virtual const ::Game::PlayerSettings& PlayerSettings() const = 0;
  // The vehicle's own transform, and that of its physics body (what the
  // camera follows and what hazards are measured from).
  virtual Engine::Transform* VehicleTransform() const = 0;
  virtual Engine::Transform* BodyTransform() const = 0;
  // The power-up controllers that can still rise, in list order (offers are
  // built from them).
  virtual std::vector<::Game::BonusController*> GetBonusesCanGrade() const = 0;
};

}  // namespace BaseCore
