#pragma once
// Owns the game's currency and upgrade assets and settles the coins of a run.
// One lives in the scene for the whole process, registered as
// Controllers::Data when it is created (after every asset is loaded, so no
// component reaches unloaded data through the registry).
//
// Fixed positions other components rely on: Currency()[0] is the run's coin
// counter (blocks add to it), Currency()[1] the bank (the debug options add
// to it); Upgrade()[0] is the fire-rate upgrade, Upgrade()[1] the damage
// upgrade (the player subscribes to them by position).
//
// Subscribed while enabled, in this order: ClearCoins to OnRestartLevel,
// ClaimCoins to OnGameLose, OnGameExit and OnNextLevel, ClearCoins to
// OnNextLevel — so on OnNextLevel the claim runs before the clear.
#include <string>
#include <vector>

#include "data/CurrencySO.h"
#include "data/ObjectSaver.h"
#include "data/UpgradeSO.h"
#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/SaveFile.h"

namespace Data {

class DataManager : public Engine::Component {
 public:
  const std::vector<CurrencySO*>& Currency() const { return _currencySOs; }
  const std::vector<UpgradeSO*>& Upgrade() const { return _upgradeSOs; }

  // The run's coins go to the bank, and to the best result when they beat it
  // (both saved). The run counter keeps its value.
  void ClaimCoins();
  // The run's coins become 0 (saved).
  void ClearCoins();

  // Saving identifier of the generic load and save: "1".
  std::string GetKey() const { return _key; }
  // A record under the key "1" in its type's file; no game flow uses them.
  template <class T> T LoadData(const T& itemData) const {
    return Engine::SaveFile::Load(_key, ObjectSaver::GetSavingPathFile<T>(_key), itemData);
  }
  template <class T> void SaveData(const T& itemData) const {
    Engine::SaveFile::Save(_key, itemData, ObjectSaver::GetSavingPathFile<T>(_key));
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(Engine::ClassBuilder<DataManager>& b) {
    b.Field("_currencySOs", &DataManager::_currencySOs)
        .Field("_upgradeSOs", &DataManager::_upgradeSOs)
        .Method("ClaimCoins", &DataManager::ClaimCoins)
        .Method("ClearCoins", &DataManager::ClearCoins);
  }

 private:
  CurrencySO* FindCurrency(CurrencyType type) const;
  // Null (with one error naming the object) when the list lacks the type.
  CurrencySO* RequireCurrency(CurrencyType type, const char* operation) const;
  void CheckPositions() const;

  std::vector<CurrencySO*> _currencySOs;
  std::vector<UpgradeSO*> _upgradeSOs;
  const std::string _key = "1";
};

}  // namespace Data
