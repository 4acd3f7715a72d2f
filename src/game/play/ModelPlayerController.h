#pragma once
// Shows, for each weapon-like power-up of the vehicle, the model of its
// current level and hides the others (level -1 hides the whole group).
#include <vector>

#include "core/BonusType.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"

namespace Game {

class ModelPlayerController : public Engine::Component {
 public:
  std::vector<Engine::Ref<Engine::Transform>> _rootBaseCannons;
  std::vector<Engine::Ref<Engine::Transform>> _rootDiagonalCannons;
  std::vector<Engine::Ref<Engine::Transform>> _rootLaserCannons;
  std::vector<Engine::Ref<Engine::Transform>> _rootSatelliteCannonsLeft;
  std::vector<Engine::Ref<Engine::Transform>> _rootSatelliteCannonsRight;
  std::vector<Engine::Ref<Engine::Transform>> _rootShield;

  void SetModel(BaseCore::BonusType type, int level);
  void SwitchBaseCannon(int level) { Switch(_rootBaseCannons, level); }
  void SwitchDiagonalCannon(int level) { Switch(_rootDiagonalCannons, level); }
  void SwitchLaserCannon(int level) { Switch(_rootLaserCannons, level); }
  void SwitchSatelliteCannon(int level);
  void SwitchShield(int level) { Switch(_rootShield, level); }

  static void Reflect(Engine::ClassBuilder<ModelPlayerController>& b);

 private:
  static void Switch(const std::vector<Engine::Ref<Engine::Transform>>& roots, int level);
};

}  // namespace Game
