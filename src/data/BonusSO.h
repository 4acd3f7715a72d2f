#pragma once
// Read-only design data of one power-up collected during a run (front shot,
// side shot, drones, laser, ricochet, damage, fire rate, shield): the name and
// icon shown on offers, the level range and the offer weights. The bonus
// controllers, the power-up selection and the bonus lines read it; nothing
// writes it at run time.
#include <string>

#include "engine/Reflection.h"
#include "engine/Resource.h"

namespace Data {

class BonusSO : public Engine::ConfigAsset {
 public:
  const std::string& Name() const { return _name; }
  // Sprite name, resolved by the interface when it draws.
  const std::string& Icon() const { return _icon; }
  // Level at the start of a level; -1: not carried.
  int StartLevel() const { return _startLevel; }
  // Highest level; 0 means no limit.
  int MaxLevel() const { return _maxLevel; }
  float StartProb() const { return _startProb; }
  float EndProb() const { return _endProb; }

  // Rejects a level range the bonus controllers cannot use.
  void OnLoaded() override;

  static void Reflect(Engine::ClassBuilder<BonusSO>& b) {
    b.Field("_name", &BonusSO::_name)
        .Field("_icon", &BonusSO::_icon)
        .Field("_startLevel", &BonusSO::_startLevel)
        .Field("_maxLevel", &BonusSO::_maxLevel)
        .Field("_startProb", &BonusSO::_startProb)
        .Field("_endProb", &BonusSO::_endProb);
  }

 protected:
  std::string _name;
  std::string _icon;
  int _startLevel = -1;
  int _maxLevel = 0;
  float _startProb = 0;
  float _endProb = 0;
};

}  // namespace Data
