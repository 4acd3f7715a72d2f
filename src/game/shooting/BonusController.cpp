/*
 * Keeps a power-up's level within its asset's bounds and turns that level into an offer weight; a
 * missing asset sets no upper limit and weighs 0.
 */
#include "game/shooting/BonusController.h"

#include <algorithm>
#include <climits>

#include "core/Controllers.h"
#include "core/IVehicle.h"
#include "engine/Math.h"

namespace Game {

CD_REGISTER_COMPONENT(AbilityBonusController);

bool BonusController::CanUpgrade() const {
  const int maxLevel = _bonus ? _bonus->MaxLevel() : 0;
  return maxLevel == 0 || _level < maxLevel;
}

void BonusController::SetLevel(int newLevel) {
  const int maxLevel = _bonus ? _bonus->MaxLevel() : 0;
  const int upper = maxLevel == 0 ? INT_MAX : maxLevel;
  _level = std::clamp(newLevel, -1, upper);
}

void BonusController::SetStartLevel() { SetLevel(StartLevel()); }

BaseCore::IVehicle* BonusController::_player() const { return BaseCore::Controllers::Vehicle(); }

float BonusController::GetProb() const {
  if (!_bonus) return 0;
  const float maxLevel = static_cast<float>(_bonus->MaxLevel());
  // With start level 0, maximum 4 and weights from 0.1 to 0.5, level 2 gives ratio 0.5 and weight
  // 0.3. Levels below the start clamp to StartProb.
  const float ratio =
      maxLevel > 0 ? Engine::Clamp01(static_cast<float>(_level - _bonus->StartLevel()) / maxLevel) : 0.0f;
  return _bonus->StartProb() + (_bonus->EndProb() - _bonus->StartProb()) * ratio;
}

}  // namespace Game
