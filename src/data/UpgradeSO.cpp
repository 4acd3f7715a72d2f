/*
 * Carries an upgrade's record from its start values through load, purchase and save. Initialize
 * and SaveData derive the same key and path from the type's name, so both reach the same entry.
 * OnLoaded therefore refuses a type value that has no name.
 */
#include "data/UpgradeSO.h"

#include <cmath>

#include "core/Events.h"
#include "data/ObjectSaver.h"
#include "engine/DataError.h"
#include "engine/SaveFile.h"

namespace Data {

CD_REGISTER_ASSET(UpgradeSO);

void UpgradeData::Init(const UpgradeSO& upgradeSO) {
  Level = upgradeSO.StartLevel();
  Price = upgradeSO.StartPrice();
}

bool UpgradeData::ValidateLoaded(std::string& problem) const {
  if (!ItemData::ValidateLoaded(problem)) return false;
  if (Level < 0 || Level > kMaxLevel) {
    problem = "Level " + std::to_string(Level) + " is not a level the game can have saved";
    return false;
  }
  // Positive infinity would pass the sign test alone, so finiteness is tested as well.
  if (std::isfinite(Price) && Price >= 0) return true;
  problem = "Price " + std::to_string(Price) + " is not a price the game can have saved";
  return false;
}

void UpgradeSO::OnLoaded() {
  if (!DescribeEnum(UpgradeType{}).NameOf(static_cast<int>(_type)))
    throw Engine::DataError("", "", "_type", std::to_string(static_cast<int>(_type)) + " is not an UpgradeType");
}

void UpgradeSO::Initialize() {
  UpgradeData fresh;
  fresh.Init(*this);
  const std::string key = GetKey();
  _upgradeData = Engine::SaveFile::Load(key, ObjectSaver::GetSavingPathFile<UpgradeData>(key), fresh);
}

std::string UpgradeSO::GetKey() const { return std::string("Upgrade.") + Engine::EnumName(_type); }

// Leaves the live record alone. With Price 10, _addPrice 5, _multPrice 1.5 and Level 2, a delta of
// 1 gives Level 3 and Price (10 + 5 * 2) * 1.5 = 30; a delta of 3 gives Level 5 at the same price.
UpgradeData UpgradeSO::AfterAddLevel(int delta) const {
  UpgradeData next = _upgradeData;
  next.Level = _upgradeData.Level + delta;
  // One growth step per purchase, from the level owned before it.
  next.Price = (_upgradeData.Price + _addPrice * static_cast<float>(_upgradeData.Level)) * _multPrice;
  return next;
}

void UpgradeSO::AddLevel(int delta, bool needSave) {
  const int oldLevel = _upgradeData.Level;
  _upgradeData = AfterAddLevel(delta);
  // The record is already replaced, so a listener reading Level() or Price() sees the new values;
  // the save follows both events.
  _onUpdate.Raise(oldLevel, oldLevel + delta);
  BaseCore::Events::Upgrade(_type, _upgradeData.Level);
  if (needSave) SaveData();
}

void UpgradeSO::SaveData() {
  const std::string key = GetKey();
  Engine::SaveFile::Save(key, _upgradeData, ObjectSaver::GetSavingPathFile<UpgradeData>(key));
}

}  // namespace Data
