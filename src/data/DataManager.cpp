#include "data/DataManager.h"

#include "core/Controllers.h"
#include "core/Events.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace Data {

CD_REGISTER_COMPONENT(DataManager);

using BaseCore::Events;

void DataManager::Awake() {
  CheckPositions();
  for (CurrencySO* c : _currencySOs)
    if (c) c->Initialize();
  for (UpgradeSO* u : _upgradeSOs)
    if (u) u->Initialize();
  BaseCore::Controllers::Data = this;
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
  const double earned = coins->Count();
  if (earned > best->Count()) best->SetCoins(earned, true, true);
  bank->AddCoins(earned, true, true);
}

void DataManager::ClearCoins() {
  if (CurrencySO* coins = RequireCurrency(CurrencyType::Coin, "ClearCoins")) coins->SetCoins(0, true, true);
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
