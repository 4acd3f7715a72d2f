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
//
// A run is credited exactly once, whenever the process is killed. The bank,
// the best result and the run counter are three files, so a claim works like
// a journal:
//   1. Data.CoinClaim.json gets the values the claim ends at (bank, best,
//      and how much of the run counter is then claimed): one atomic write,
//      the moment the claim happens;
//   2. the best and the bank are saved with those values;
//   3. the run counter's file gets the claimed mark ("Currency.Coin.Claimed"
//      next to "Currency.Coin");
//   4. the journal is removed.
// At creation a journal left by a kill is applied again (the values are
// absolute, so applying twice changes nothing), and a run counter whose
// coins are marked claimed belongs to a run that is over: it is cleared. A
// claim credits only the part of the counter not yet claimed, so a second
// claim of the same run (a lost run then exited) adds nothing.

#include <string>
#include <vector>

#include "data/CurrencySO.h"
#include "data/ObjectSaver.h"
#include "data/UpgradeSO.h"
#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/SaveFile.h"

namespace Data {

// The journal of a claim in progress (see DataManager), in
// <data dir>/data/Data.CoinClaim.json under "Claim".
struct CoinClaim {
  double Bank = 0;
  double Best = 0;
  double Claimed = 0;
  bool ValidateLoaded(std::string& problem) const;
  static void Reflect(Engine::ClassBuilder<CoinClaim>& b) {
    b.Field("Bank", &CoinClaim::Bank).Field("Best", &CoinClaim::Best).Field("Claimed", &CoinClaim::Claimed);
  }
};

class DataManager : public Engine::Component {
 public:
  const std::vector<CurrencySO*>& Currency() const { return _currencySOs; }
  const std::vector<UpgradeSO*>& Upgrade() const { return _upgradeSOs; }

  // The run's coins not yet claimed go to the bank, and the counter to the
  // best result when it beats it (both saved). The run counter keeps its
  // value.
  void ClaimCoins();
  // The run's coins become 0 (saved), and nothing of them is claimed.
  void ClearCoins();
  // How much of the run counter the bank already holds (a lost or exited
  // run that has not been cleared yet).
  double Claimed() const { return _claimed; }

  // Test hook: the next claim stops after `steps` of its steps (0: before
  // the journal; 1: journal; 2: best; 3: bank; 4: claimed mark), as if the
  // process were killed there; -1 (the default) runs it all.
  static void StopNextClaimAfter(int steps);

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
  // The journal and the claimed mark of the run counter.
  std::string ClaimFile() const;
  std::string CounterFile(const CurrencySO& coins) const;
  void SaveClaimed(const CurrencySO& coins, double claimed);
  // Applies a journal left by a killed claim, then clears a counter whose
  // coins were all claimed by an earlier launch.
  void FinishEarlierClaim();
  double _claimed = 0;

  std::vector<CurrencySO*> _currencySOs;
  std::vector<UpgradeSO*> _upgradeSOs;
  const std::string _key = "1";
};

}  // namespace Data
