#pragma once
// The saved record of one permanent upgrade: its level and the price of the
// next purchase (Count is inherited and stays 0). Held live by its UpgradeSO
// and stored under "Upgrade.<type>" in Data.UpgradeDataUpgrade.<type>.json.
#include "data/ItemData.h"

namespace Data {

class UpgradeSO;

struct UpgradeData : ItemData {
  int Level = 0;
  float Price = 0;

  // Level = start level, Price = start price.
  void Init(const UpgradeSO& upgradeSO);

  // Far above any level bought in play (each purchase multiplies the price),
  // and low enough that the level arithmetic of the upgrades cannot overflow.
  static constexpr int kMaxLevel = 100000;

  // As ItemData's, the level must be within 0..kMaxLevel and the price a
  // price the game can have saved.
  bool ValidateLoaded(std::string& problem) const;

  static void Reflect(Engine::ClassBuilder<UpgradeData>& b) {
    b.Base<ItemData>().Field("Level", &UpgradeData::Level).Field("Price", &UpgradeData::Price);
  }
};

}  // namespace Data
