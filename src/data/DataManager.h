#pragma once
// Owns the game's currency and upgrade assets and settles the coins of a run.
// One lives in the scene for the whole process, registered as
// Controllers::Data when it is created (after every asset is loaded, so no
// component reaches unloaded data through the registry).
//
// The lists keep fixed places, checked when the data loads: the run's coin
// counter first (RunCoins(): blocks add to it), then the bank (Bank(): the
// debug options add to it); the fire-rate upgrade first (FireRateUpgrade()),
// then the damage upgrade (DamageUpgrade()), which the player follows.
//
// Subscribed while enabled, in this order: ClearCoins to OnRestartLevel,
// ClaimCoins to OnGameLose, OnGameExit and OnNextLevel, ClearCoins to
// OnNextLevel — so on OnNextLevel the claim runs before the clear.
//
// Coins of a run are credited exactly once however the run ends. Lost,
// exited and won runs claim them (ClaimCoins); the run counter is saved while
// it grows (at most every two seconds, and when the game is paused or quits), so
// a run ended by quitting or by a kill is claimed at the next start from
// what was saved. A claim and an upgrade purchase change several save files;
// EconomyJournal makes each all-or-nothing across a kill at any moment. The
// run counter's file carries, next to the count, how much of it the bank
// already holds ("Currency.Coin.Claimed"): a claim credits only the rest, so
// a second claim of the same run (lost, then exited) adds nothing, and the
// next start clears a counter that is fully claimed.

#include <string>
#include <vector>

#include "data/CurrencySO.h"
#include "data/EconomyJournal.h"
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
  // The currencies and upgrades by their places; null when the list lacks one.
  CurrencySO* RunCoins() const { return At(_currencySOs, 0); }
  CurrencySO* Bank() const { return At(_currencySOs, 1); }
  UpgradeSO* FireRateUpgrade() const { return At(_upgradeSOs, 0); }
  UpgradeSO* DamageUpgrade() const { return At(_upgradeSOs, 1); }

  // The run's coins not yet claimed go to the bank, and the counter to the
  // best result when it beats it (both saved). The run counter keeps its
  // value.
  void ClaimCoins();
  // The run's coins become 0 (saved), and nothing of them is claimed.
  void ClearCoins();
  // How much of the run counter the bank already holds (a lost or exited
  // run that has not been cleared yet).
  double Claimed() const { return _claimed; }
  // One level of `upgrade` for its price in `currency`: the upgrade's level
  // and price and the currency's count change together, all or nothing
  // through a kill. False, and nothing changes, when the currency does not
  // cover the price or the purchase cannot be journaled (warned).
  bool BuyUpgrade(UpgradeSO& upgrade, CurrencySO& currency);
  // Coins spent on upgrades through the upgrade buttons since start-up (for
  // --stats: the bank's balance of a bot run); the buttons count each buy.
  static double CoinsSpentOnUpgrades() { return s_coinsSpentOnUpgrades; }
  static void CountSpentOnUpgrade(double price) { s_coinsSpentOnUpgrades += price; }

  // Test hook: the next claim or purchase stops after `steps` of its steps,
  // as if the process were killed there; -1 (the default) runs it all. A
  // claim: 0 before the journal, 1 the journal, 2 the best, 3 the bank, 4
  // the claimed mark. A purchase: 0 before the journal, 1 the journal, 2
  // the upgrade, 3 the currency.
  static void StopNextChangeAfter(int steps);
  // How often the run counter is saved while it grows, in seconds of real time.
  static constexpr float kRunCounterSaveSeconds = 2.0f;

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
  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  static void Reflect(Engine::ClassBuilder<DataManager>& b) {
    b.Field("_currencySOs", &DataManager::_currencySOs)
        .Field("_upgradeSOs", &DataManager::_upgradeSOs)
        .Method("ClaimCoins", &DataManager::ClaimCoins)
        .Method("ClearCoins", &DataManager::ClearCoins);
  }

 private:
  template <class T> static T* At(const std::vector<T*>& list, size_t i) { return i < list.size() ? list[i] : nullptr; }
  static inline double s_coinsSpentOnUpgrades = 0;
  CurrencySO* FindCurrency(CurrencyType type) const;
  // Null (with one error naming the object) when the list lacks the type.
  CurrencySO* RequireCurrency(CurrencyType type, const char* operation) const;
  void CheckPositions() const;
  std::string CounterFile(const CurrencySO& coins) const;
  void SaveClaimed(const CurrencySO& coins, double claimed, int journalId);
  // The claim itself; `announce`: raise the currencies' onUpdate.
  void Claim(bool announce);
  // The run counter's count, when it changed since it was last saved;
  // `flush`: to disk (pause and quit), also a count saved without a flush.
  void SaveRunCounter(bool flush);
  int NextJournalId() { return ++_journalId; }
  // What the last session left: a journal to apply, a run counter with
  // coins not yet claimed (claimed now) or fully claimed (cleared).
  void SettleEarlierSession();
  void ApplyJournal(const EconomyJournal::Entry& entry);
  double _claimed = 0;
  double _savedCount = 0;  // the run counter's count as last saved
  float _savedAt = 0;      // when, in real time
  bool _savedUnflushed = false;
  std::string _counterKey, _counterFile;  // the run counter's key and file, as last saved
  int _journalId = 0;                     // the highest journal number seen or written

  std::vector<CurrencySO*> _currencySOs;
  std::vector<UpgradeSO*> _upgradeSOs;
  const std::string _key = "1";
};

}  // namespace Data
