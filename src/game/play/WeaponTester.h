#pragma once
// Callers of the weapon-property family's SetLevel outside designer data.
//
// The testers' "Weapons" options (registered with the debug options panel
// at start-up, RegisterWeaponTesterOptions): PropertyGuns_LevelUp fits the
// vehicle with the rig of player-side members (template
// shooting/PropertyGuns) on first use and raises every member by one level,
// past the top back to off; PropertyGuns_Off takes the rig away.
//
// WeaponShowcase: the component of the weapon showcase scene
// (--scene WeaponShowcase). It stands in for start-up there: it hands its
// bullets controller and game controller to the registry, takes the shot
// settings, marks the game started, and sets each of its rigs to its level.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class Transform;
}

namespace Game {

class BulletsController;
class GameController;

void RegisterWeaponTesterOptions();
// The actions behind the two tester rows (also the tests' entry points).
// False when there is no vehicle to fit.
bool PropertyGunsLevelUp();
void PropertyGunsOff();

class WeaponShowcase : public Engine::Component {
 public:
  Engine::Ref<BulletsController> _bullets;
  Engine::Ref<GameController> _game;
  // One rig per entry, set to the level of the same index.
  std::vector<Engine::Ref<Engine::Transform>> _rigs;
  std::vector<int> _levels;

  void Awake() override;
  void Start() override;

  static void Reflect(Engine::ClassBuilder<WeaponShowcase>& b);
};

}  // namespace Game
