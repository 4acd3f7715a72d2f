#include "data/DataManager.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include "core/Controllers.h"
#include "core/Events.h"

#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace Data {

CD_REGISTER_COMPONENT(DataManager);

using BaseCore::Events;

namespace {
int g_stopChangeAfter = -1;

// The steps a change may take before the test hook stops it: one more each
// call; false once the hook's count is reached.
class Steps {
 public:
  Steps() : _stopAfter(std::exchange(g_stopChangeAfter, -1)) {}
  bool Next() { return _stopAfter < 0 || _done++ < _stopAfter; }

 private:
  int _stopAfter;
  int _done = 0;
};
}  // namespace

void DataManager::StopNextChangeAfter(int steps) { g_stopChangeAfter = steps; }

std::string DataManager::CounterFile(const CurrencySO& coins) const {
  return ObjectSaver::GetSavingPathFile<CurrencyData>(coins.GetKey());
}

void DataManager::SaveClaimed(const CurrencySO& coins, double claimed, int journalId) {
  _claimed = claimed;
  CurrencyData mark;
  mark.Count = claimed;
  const std::string key = coins.GetKey() + ".Claimed";
  if (journalId > 0) EconomyJournal::SaveRecord(key, mark, CounterFile(coins), journalId);
  else Engine::SaveFile::Save(key, mark, CounterFile(coins));
}

void DataManager::Awake() {
  CheckPositions();
  for (CurrencySO* c : _currencySOs)
    if (c) c->Initialize();
  for (UpgradeSO* u : _upgradeSOs)
    if (u) u->Initialize();
  SettleEarlierSession();
  if (CurrencySO* coins = FindCurrency(CurrencyType::Coin)) {
    _counterKey = coins->GetKey();
    _counterFile = CounterFile(*coins);
  }
  BaseCore::Controllers::Data = this;
}

void DataManager::SettleEarlierSession() {
  // Every journal number already on a record: the next journal's is higher.
  for (CurrencySO* c : _currencySOs)
    if (c) {
      const std::string file = ObjectSaver::GetSavingPathFile<CurrencyData>(c->GetKey());
      _journalId = std::max(
          {_journalId, EconomyJournal::IdOf(c->GetKey(), file), EconomyJournal::IdOf(c->GetKey() + ".Claimed", file)});
    }
  for (UpgradeSO* u : _upgradeSOs)
    if (u)
      _journalId = std::max(
          _journalId, EconomyJournal::IdOf(u->GetKey(), ObjectSaver::GetSavingPathFile<UpgradeData>(u->GetKey())));
  ApplyJournal(EconomyJournal::Read());

  CurrencySO* coins = FindCurrency(CurrencyType::Coin);
  if (!coins) return;
  CurrencyData mark;
  _claimed = Engine::SaveFile::Load(coins->GetKey() + ".Claimed", CounterFile(*coins), mark).Count;
  if (coins->Count() > _claimed && FindCurrency(CurrencyType::TotalCoins) && FindCurrency(CurrencyType::BestScore)) {
    // A run ended by a quit or a kill: its coins as last saved are the player's.
    Engine::Log::Info("Crediting the " + std::to_string(static_cast<long long>(coins->Count() - _claimed)) +
                      " coins of a run the last session did not finish");
    Claim(false);
  }
  if (coins->Count() != 0 || _claimed != 0) {
    // That run is over and paid: the counter starts again from 0.
    coins->SetCoins(0, CoinChange::Save);
    SaveClaimed(*coins, 0, 0);
  }
  _savedCount = coins->Count();
}

void DataManager::ApplyJournal(const EconomyJournal::Entry& entry) {
  using Kind = EconomyJournal::Entry::Kind;
  if (entry.kind == Kind::None) return;
  // A journal from before journals had numbers counts as the first.
  const int id = std::max(entry.kind == Kind::Claim ? entry.claim.Id : entry.purchase.Id, 1);
  _journalId = std::max(_journalId, id);
  // Each record takes the journal's value only if no later journal has
  // written it: a journal read again is never applied twice.
  int applied = 0;
  auto setCount = [&](CurrencySO* c, const std::string& key, double count) {
    if (!c) return;
    const std::string file = ObjectSaver::GetSavingPathFile<CurrencyData>(c->GetKey());
    if (EconomyJournal::IdOf(key, file) >= id) return;
    ++applied;
    if (key == c->GetKey()) {
      c->SetCoins(count, CoinChange::Quiet);
      CurrencyData record;
      record.Count = count;
      EconomyJournal::SaveRecord(key, record, file, id);
    } else {
      SaveClaimed(*c, count, id);
    }
  };
  if (entry.kind == Kind::Claim) {
    CurrencySO* coins = FindCurrency(CurrencyType::Coin);
    CurrencySO* bank = FindCurrency(CurrencyType::TotalCoins);
    CurrencySO* best = FindCurrency(CurrencyType::BestScore);
    if (!coins || !bank || !best) return;  // a scene without the economy leaves it for the game
    if (entry.claim.Best > best->Count()) setCount(best, best->GetKey(), entry.claim.Best);
    setCount(bank, bank->GetKey(), entry.claim.Bank);
    setCount(coins, coins->GetKey() + ".Claimed", entry.claim.Claimed);
  } else {
    const UpgradePurchase& p = entry.purchase;
    UpgradeSO* upgrade = nullptr;
    for (UpgradeSO* u : _upgradeSOs)
      if (u && u->Type() == p.Upgrade) upgrade = u;
    CurrencySO* currency = FindCurrency(p.Currency);
    if (!upgrade || !currency) return;
    const std::string file = ObjectSaver::GetSavingPathFile<UpgradeData>(upgrade->GetKey());
    if (EconomyJournal::IdOf(upgrade->GetKey(), file) < id) {
      ++applied;
      UpgradeData record = upgrade->Record();
      record.Level = p.Level;
      record.Price = p.Price;
      upgrade->SetRecord(record);
      EconomyJournal::SaveRecord(upgrade->GetKey(), record, file, id);
    }
    setCount(currency, currency->GetKey(), p.Count);
  }
  const char* what = entry.kind == Kind::Claim ? "the claim of a run" : "an upgrade purchase";
  if (applied > 0) Engine::Log::Info(std::string("Finished ") + what + " interrupted by the last exit");
  else Engine::Log::Info(std::string("The journal of ") + what + " was applied before; it is removed again");
  EconomyJournal::Remove();
}

void DataManager::OnEnable() {
  Events::OnRestartLevel.Subscribe(this, &DataManager::ClearCoins);
  Events::OnGameLose.Subscribe(this, &DataManager::ClaimCoins);
  Events::OnGameExit.Subscribe(this, &DataManager::ClaimCoins);
  Events::OnNextLevel.Subscribe(this, &DataManager::ClaimCoins);
  Events::OnNextLevel.Subscribe(this, &DataManager::ClearCoins);
}

void DataManager::OnDisable() {
  Events::OnRestartLevel.Unsubscribe(this, &DataManager::ClearCoins);
  Events::OnGameLose.Unsubscribe(this, &DataManager::ClaimCoins);
  Events::OnGameExit.Unsubscribe(this, &DataManager::ClaimCoins);
  Events::OnNextLevel.Unsubscribe(this, &DataManager::ClaimCoins);
  Events::OnNextLevel.Unsubscribe(this, &DataManager::ClearCoins);
}

void DataManager::ClaimCoins() { Claim(true); }

void DataManager::Claim(bool announce) {
  CurrencySO* coins = RequireCurrency(CurrencyType::Coin, "ClaimCoins");
  CurrencySO* bank = RequireCurrency(CurrencyType::TotalCoins, "ClaimCoins");
  CurrencySO* best = RequireCurrency(CurrencyType::BestScore, "ClaimCoins");
  if (!coins || !bank || !best) return;
  const double count = coins->Count();
  const double unclaimed = std::max(0.0, count - _claimed);
  CoinClaim claim;
  claim.Bank = bank->Count() + unclaimed;
  claim.Best = std::max(best->Count(), count);
  claim.Claimed = count;
  claim.Id = NextJournalId();
  Steps steps;
  if (!steps.Next()) return;
  // The journal: from here on the claim happens, even through a kill. When
  // it cannot be written the claim still goes ahead (the bank first), since
  // the run's coins must not wait for a journal that may never come.
  EconomyJournal::Write(claim);
  if (!steps.Next()) return;
  // The best, then the bank, then the counter's claimed mark.
  if (count > best->Count()) {
    best->SetCoins(count, announce ? CoinChange::Notify : CoinChange::Quiet);
    EconomyJournal::SaveRecord(best->GetKey(), CurrencyData{{count}}, CounterFile(*best), claim.Id);
  }
  if (!steps.Next()) return;
  bank->AddCoins(unclaimed, announce ? CoinChange::Notify : CoinChange::Quiet);
  EconomyJournal::SaveRecord(bank->GetKey(), CurrencyData{{bank->Count()}}, CounterFile(*bank), claim.Id);
  if (!steps.Next()) return;
  SaveClaimed(*coins, count, claim.Id);
  if (!steps.Next()) return;
  EconomyJournal::Remove();
}

bool DataManager::BuyUpgrade(UpgradeSO& upgrade, CurrencySO& currency) {
  const float price = upgrade.Price();
  if (currency.Count() < price) return false;
  const UpgradeData after = upgrade.AfterAddLevel(1);
  UpgradePurchase purchase;
  purchase.Upgrade = upgrade.Type();
  purchase.Level = after.Level;
  purchase.Price = after.Price;
  purchase.Currency = currency.Type();
  purchase.Count = currency.Count() - price;
  purchase.Id = NextJournalId();
  Steps steps;
  if (!steps.Next()) return false;
  // Without its journal a kill between the two files would keep the level
  // and the coins: no journal, no purchase.
  if (!EconomyJournal::Write(purchase)) {
    Engine::Log::Warning("The purchase of " + upgrade.GetKey() + " is not made: it could not be kept safe");
    return false;
  }
  if (!steps.Next()) return true;
  upgrade.AddLevel(1, false);
  EconomyJournal::SaveRecord(upgrade.GetKey(), upgrade.Record(),
                             ObjectSaver::GetSavingPathFile<UpgradeData>(upgrade.GetKey()), purchase.Id);
  if (!steps.Next()) return true;
  currency.AddCoins(-price, CoinChange::Notify);
  EconomyJournal::SaveRecord(currency.GetKey(), CurrencyData{{currency.Count()}}, CounterFile(currency), purchase.Id);
  if (!steps.Next()) return true;
  EconomyJournal::Remove();
  return true;
}

void DataManager::ClearCoins() {
  CurrencySO* coins = RequireCurrency(CurrencyType::Coin, "ClearCoins");
  if (!coins) return;
  // The count first: a kill between the two leaves a claimed mark on an
  // empty counter, which the next start clears.
  coins->SetCoins(0, CoinChange::Save | CoinChange::Notify);
  _savedCount = 0;
  _savedUnflushed = false;
  if (_claimed != 0) SaveClaimed(*coins, 0, 0);
}

void DataManager::SaveRunCounter(bool flush) {
  CurrencySO* coins = FindCurrency(CurrencyType::Coin);
  if (!coins) return;
  // Unchanged: only a count written without a flush is written again, flushed.
  if (coins->Count() == _savedCount && !(flush && _savedUnflushed)) return;
  // In play the file's number is rewritten in place (the ordinary save reads,
  // parses and writes the whole document on the heap, every two seconds);
  // the path is kept from the last ordinary save.
  if (flush || _counterFile.empty() ||
      !Engine::SaveFile::SaveNumberInPlace(_counterKey, "Count", coins->Count(), _counterFile)) {
    _counterKey = coins->GetKey();
    _counterFile = CounterFile(*coins);
    Engine::SaveFile::Save(_counterKey, CurrencyData{{coins->Count()}}, _counterFile, flush);
  }
  _savedCount = coins->Count();
  _savedUnflushed = !flush;
  _savedAt = Engine::Time::unscaledTime();
}

void DataManager::LateUpdate() {
  // In play: every two seconds at most, and not flushed to disk (a flush would
  // hold the frame; the file survives the process being killed all the same).
  if (Engine::Time::unscaledTime() - _savedAt >= kRunCounterSaveSeconds) SaveRunCounter(false);
}

void DataManager::OnApplicationPause(bool paused) {
  // A phone may end a game in the background without a word.
  if (paused) SaveRunCounter(true);
}

void DataManager::OnApplicationQuit() { SaveRunCounter(true); }

CurrencySO* DataManager::FindCurrency(CurrencyType type) const {
  // Empty entries are skipped, and if two assets share a type the first one in the list is used.
  for (CurrencySO* c : _currencySOs)
    if (c && c->Type() == type) return c;
  return nullptr;
}

CurrencySO* DataManager::RequireCurrency(CurrencyType type, const char* operation) const {
  // For operations that cannot go on without the currency; FinishEarlierClaim uses FindCurrency
  // instead and passes over a missing one silently.
  CurrencySO* c = FindCurrency(type);
  if (!c)
    Engine::Log::Error(std::string("DataManager on '") + gameObject()->Path() + "': _currencySOs has no " +
                       Engine::EnumName(type) + " currency; " + operation + " does nothing");
  return c;
}

void DataManager::CheckPositions() const {
  // Other components index these lists; a wrong order would quietly pay the
  // wrong currency or upgrade the wrong weapon.
  auto complain = [&](const std::string& what) {
    Engine::Log::Error("DataManager on '" + gameObject()->Path() + "': " + what);
  };
  // Size, null and type are tested in that order, so a short or partly empty list is reported
  // without being read out of bounds. A wrong order is only logged: claiming and clearing look
  // currencies up by type and do not depend on positions.
  if (_currencySOs.size() < 2 || !_currencySOs[0] || _currencySOs[0]->Type() != CurrencyType::Coin ||
      !_currencySOs[1] || _currencySOs[1]->Type() != CurrencyType::TotalCoins)
    complain("_currencySOs must start with the Coin currency, then the TotalCoins one");
  if (_upgradeSOs.size() < 2 || !_upgradeSOs[0] || _upgradeSOs[0]->Type() != UpgradeType::ShootFireRate ||
      !_upgradeSOs[1] || _upgradeSOs[1]->Type() != UpgradeType::ShootDamage)
    complain("_upgradeSOs must start with the ShootFireRate upgrade, then the ShootDamage one");
}

}  // namespace Data
