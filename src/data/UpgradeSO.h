#pragma once
// One permanent upgrade (fire rate or damage) as a configuration asset: its
// level and the price of the next purchase, which grows with every purchase.
// Level and price are saved in the upgrade's own file.
//
// Owned by the asset store for the process. The data manager calls
// Initialize() once on creation; the upgrade button buys with AddLevel(1,
// true); the player listens on onUpdate() of both upgrades.
#include <string>

#include "core/UpgradeType.h"
#include "data/ItemSO.h"
#include "data/UpgradeData.h"
#include "engine/Event.h"

namespace Data {

class UpgradeSO : public ItemSO {
 public:
  UpgradeType Type() const { return _type; }
  int StartLevel() const { return _startLevel; }
  float StartPrice() const { return _startPrice; }
  int Level() const { return _upgradeData.Level; }
  float Price() const { return _upgradeData.Price; }

  // A fresh record at the start level and price, replaced by the saved one.
  void Initialize();
  // "Upgrade." + the type's name: Upgrade.ShootFireRate, Upgrade.ShootDamage.
  std::string GetKey() const;

  // Level += delta; the price grows once per call from the level before it:
  // Price = (Price + _addPrice * oldLevel) * _multPrice. Then onUpdate(old,
  // new level), Events::Upgrade(type, new level), and a save if asked.
  void AddLevel(int delta, bool needSave);
  void SaveData();
  // The live record; what it becomes with AddLevel(delta); and, for the
  // data manager's journal, the record set as it was saved (no events, no
  // save).
  const UpgradeData& Record() const { return _upgradeData; }
  UpgradeData AfterAddLevel(int delta) const;
  void SetRecord(const UpgradeData& record) { _upgradeData = record; }

  // (previous level, new level).
  Engine::Event<int, int>& onUpdate() { return _onUpdate; }

  void OnLoaded() override;

  static void Reflect(Engine::ClassBuilder<UpgradeSO>& b) {
    b.Base<ItemSO>()
        .Field("_type", &UpgradeSO::_type)
        .Field("_startLevel", &UpgradeSO::_startLevel)
        .Field("_maxLevel", &UpgradeSO::_maxLevel)
        .Field("_startPrice", &UpgradeSO::_startPrice)
        .Field("_addPrice", &UpgradeSO::_addPrice)
        .Field("_maxAddPrice", &UpgradeSO::_maxAddPrice)
        .Field("_multPrice", &UpgradeSO::_multPrice);
  }

 private:
  UpgradeType _type = UpgradeType::ShootFireRate;
  int _startLevel = 0;
  int _maxLevel = 0;  // designer value; levels are not capped
  float _startPrice = 0;
  float _addPrice = 0;
  float _maxAddPrice = 0;  // designer value; no behaviour reads it
  float _multPrice = 1;
  UpgradeData _upgradeData;
  Engine::Event<int, int> _onUpdate;
};

}  // namespace Data
