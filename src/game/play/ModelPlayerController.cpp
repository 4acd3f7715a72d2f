/*
 * Keeps the visible weapon and shield models in step with power-up levels. SetModel picks the
 * group for a type; the group is then hidden as a whole and the entry whose index equals the level
 * is shown. No current level is stored here, so the caller passes it each time and may repeat a
 * call without harm.
 */
#include "game/play/ModelPlayerController.h"

#include "engine/GameObject.h"

namespace Game {

CD_REGISTER_COMPONENT(ModelPlayerController);

void ModelPlayerController::Reflect(Engine::ClassBuilder<ModelPlayerController>& b) {
  b.Field("_rootBaseCannons", &ModelPlayerController::_rootBaseCannons)
      .Field("_rootDiagonalCannons", &ModelPlayerController::_rootDiagonalCannons)
      .Field("_rootLaserCannons", &ModelPlayerController::_rootLaserCannons)
      .Field("_rootSatelliteCannonsLeft", &ModelPlayerController::_rootSatelliteCannonsLeft)
      .Field("_rootSatelliteCannonsRight", &ModelPlayerController::_rootSatelliteCannonsRight)
      .Field("_rootShield", &ModelPlayerController::_rootShield);
}

void ModelPlayerController::SetModel(BaseCore::BonusType type, int level) {
  using BaseCore::BonusType;
  switch (type) {
    case BonusType::FrontShot: SwitchBaseCannon(level); break;
    case BonusType::SideShot: SwitchDiagonalCannon(level); break;
    case BonusType::Drons: SwitchSatelliteCannon(level); break;
    case BonusType::Laser: SwitchLaserCannon(level); break;
    case BonusType::Shield: SwitchShield(level); break;
    default: break;  // ricochet, damage and fire rate have no model
  }
}

void ModelPlayerController::Switch(const std::vector<Engine::Ref<Engine::Transform>>& roots, int level) {
  // Hiding every root first means the previous level need not be known. Empty references are
  // skipped.
  for (const auto& root : roots)
    if (Engine::Transform* t = root.Get()) t->gameObject()->SetActive(false);
  // With three roots, level 1 shows the second one; level -1 or 3 matches no index and leaves the
  // group hidden.
  if (level >= 0 && level < static_cast<int>(roots.size()))
    if (Engine::Transform* t = roots[static_cast<size_t>(level)].Get()) t->gameObject()->SetActive(true);
}

void ModelPlayerController::SwitchSatelliteCannon(int level) {
  // Left and right together, index by index.
  for (size_t i = 0; i < _rootSatelliteCannonsLeft.size(); ++i) {
    if (Engine::Transform* t = _rootSatelliteCannonsLeft[i].Get()) t->gameObject()->SetActive(false);
    // The two lists may differ in length.
    if (i < _rootSatelliteCannonsRight.size())
      if (Engine::Transform* t = _rootSatelliteCannonsRight[i].Get()) t->gameObject()->SetActive(false);
  }
  // Has to precede the cast: -1 as size_t would become a huge index.
  if (level < 0) return;
  const size_t i = static_cast<size_t>(level);
  if (i < _rootSatelliteCannonsLeft.size())
    if (Engine::Transform* t = _rootSatelliteCannonsLeft[i].Get()) t->gameObject()->SetActive(true);
  // Checked apart from the left side, so a level present in just one list still shows that model.
  if (i < _rootSatelliteCannonsRight.size())
    if (Engine::Transform* t = _rootSatelliteCannonsRight[i].Get()) t->gameObject()->SetActive(true);
}

}  // namespace Game
