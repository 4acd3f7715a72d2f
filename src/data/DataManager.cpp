#include "data/DataManager.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include "core/Controllers.h"
#include "core/Events.h"

#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace Data {

CD_REGISTER_COMPONENT(DataManager);

using BaseCore::Events;

namespace {
int g_stopClaimAfter = -1;

const char* kClaimKey = "Claim";
}  // namespace

void DataManager::StopNextClaimAfter(int steps) { g_stopClaimAfter = steps; }

bool CoinClaim::ValidateLoaded(std::string& problem) const {
  for (double v : {Bank, Best, Claimed})
    if (!std::isfinite(v) || v < 0) {
      problem = "a claim of " + std::to_string(v) + " coins is not one the game can have written";
      return false;
    }
  return true;
}

std::string DataManager::ClaimFile() const { return ObjectSaver::GetSavingPathFile<CoinClaim>(""); }

std::string DataManager::CounterFile(const CurrencySO& coins) const {
  return ObjectSaver::GetSavingPathFile<CurrencyData>(coins.GetKey());
}

void DataManager::SaveClaimed(const CurrencySO& coins, double claimed) {
  _claimed = claimed;
  CurrencyData mark;
  mark.Count = claimed;
  Engine::SaveFile::Save(coins.GetKey() + ".Claimed", mark, CounterFile(coins));
}

void DataManager::Awake() {
  CheckPositions();
  for (CurrencySO* c : _currencySOs)
    if (c) c->Initialize();
  for (UpgradeSO* u : _upgradeSOs)
    if (u) u->Initialize();
  FinishEarlierClaim();
  BaseCore::Controllers::Data = this;
}

void DataManager::FinishEarlierClaim() {
  CurrencySO* coins = FindCurrency(CurrencyType::Coin);
  CurrencySO* bank = FindCurrency(CurrencyType::TotalCoins);
  CurrencySO* best = FindCurrency(CurrencyType::BestScore);
  if (!coins) return;
  const std::string journal = ClaimFile();
  if (bank && best && Engine::FileSystem::FileExists(journal)) {
    CoinClaim none;
    none.Claimed = -1;  // marks "nothing read"
    CoinClaim claim = Engine::SaveFile::Load(kClaimKey, journal, none);
    if (claim.Claimed >= 0) {
      Engine::Log::Info("Finishing the claim of a run interrupted by the last exit");
      bank->SetCoins(claim.Bank, true, false);
      if (claim.Best > best->Count()) best->SetCoins(claim.Best, true, false);
      SaveClaimed(*coins, claim.Claimed);
    }
    std::string error;
    if (Engine::FileSystem::FileExists(journal) && !Engine::FileSystem::Delete(journal, &error))
      Engine::Log::Warning("Error: " + error);
  }
  CurrencyData mark;
  _claimed = Engine::SaveFile::Load(coins->GetKey() + ".Claimed", CounterFile(*coins), mark).Count;
  if (_claimed > 0) {
    // That run is over and paid: the counter starts again from 0.
    coins->SetCoins(0, true, false);
    SaveClaimed(*coins, 0);
  }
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

void DataManager::ClaimCoins() {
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
  const int stopAfter = std::exchange(g_stopClaimAfter, -1);
  if (stopAfter == 0) return;
  // 1. The journal: from here on the claim happens, even through a kill.
  Engine::SaveFile::Save(kClaimKey, claim, ClaimFile());
  if (stopAfter == 1) return;
  // 2. and 3. The best, then the bank.
  if (count > best->Count()) best->SetCoins(count, true, true);
  if (stopAfter == 2) return;
  bank->AddCoins(unclaimed, true, true);
  if (stopAfter == 3) return;
  // 4. The counter's claimed mark; then the journal has done its work.
  SaveClaimed(*coins, count);
  if (stopAfter == 4) return;
  std::string error;
  if (!Engine::FileSystem::Delete(ClaimFile(), &error)) Engine::Log::Warning("Error: " + error);
}

void DataManager::ClearCoins() {
  CurrencySO* coins = RequireCurrency(CurrencyType::Coin, "ClearCoins");
  if (!coins) return;
  // The count first: a kill between the two leaves a claimed mark on an
  // empty counter, which the next start clears.
  coins->SetCoins(0, true, true);
  if (_claimed != 0) SaveClaimed(*coins, 0);
}

CurrencySO* DataManager::FindCurrency(CurrencyType type) const {
  for (CurrencySO* c : _currencySOs)
    if (c && c->Type() == type) return c;
  return nullptr;
}

CurrencySO* DataManager::RequireCurrency(CurrencyType type, const char* operation) const {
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
  if (_currencySOs.size() < 2 || !_currencySOs[0] || _currencySOs[0]->Type() != CurrencyType::Coin ||
      !_currencySOs[1] || _currencySOs[1]->Type() != CurrencyType::TotalCoins)
    complain("_currencySOs must start with the Coin currency, then the TotalCoins one");
  if (_upgradeSOs.size() < 2 || !_upgradeSOs[0] || _upgradeSOs[0]->Type() != UpgradeType::ShootFireRate ||
      !_upgradeSOs[1] || _upgradeSOs[1]->Type() != UpgradeType::ShootDamage)
    complain("_upgradeSOs must start with the ShootFireRate upgrade, then the ShootDamage one");
}

}  // namespace Data
