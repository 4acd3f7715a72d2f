#pragma once
// Holds the level of one power-up the vehicle (or a gun block) carries; below
// 0 means not owned. The vehicle lists its controllers in data and applies
// every OnUpdateBonus to the controllers of that type. Derived classes: the
// ability controllers (ricochet, damage, fire rate, shield) and the weapons.
#include "core/BonusType.h"
#include "data/BonusSO.h"
#include "engine/Component.h"
#include "engine/Reflection.h"

namespace BaseCore {
class IVehicle;
}

namespace Game {

class BonusController : public Engine::Component {
 public:
  Data::BonusSO* _bonus = nullptr;

  virtual BaseCore::BonusType Type() const = 0;
  // True while below the asset's maximum level (always when it has none).
  virtual bool CanUpgrade() const;
  // Clamped to -1 .. MaxLevel (no upper bound when MaxLevel is 0).
  virtual void SetLevel(int newLevel);
  virtual void SetStartLevel();

  int Level() const { return _level; }
  int StartLevel() const { return _bonus ? _bonus->StartLevel() : -1; }
  Data::BonusSO* Bonus() const { return _bonus; }
  // The vehicle in the registry (Controllers::Player).
  BaseCore::IVehicle* _player() const;
  // The offer weight: from StartProb at the start level to EndProb at
  // StartLevel + MaxLevel, linearly.
  float GetProb() const;

  static void Reflect(Engine::ClassBuilder<BonusController>& b) { b.Field("_bonus", &BonusController::_bonus); }

 protected:
  int _level = -1;
};

class AbilityBonusController : public BonusController {
 public:
  BaseCore::BonusType _type = BaseCore::BonusType::Ricochet;
  BaseCore::BonusType Type() const override { return _type; }

  static void Reflect(Engine::ClassBuilder<AbilityBonusController>& b) {
    b.Base<BonusController>().Field("_type", &AbilityBonusController::_type);
  }
};

}  // namespace Game
