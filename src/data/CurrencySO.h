#pragma once
// One currency (the run's coins, the bank or the best result) as a
// configuration asset that holds its live record, announces every change and
// saves the record in its own file on request.
//
// Owned by the asset store for the process. The data manager calls
// Initialize() once on creation; blocks, the data manager, the upgrade
// buttons and the debug options change the count; the displays, the menu
// panel and the upgrade buttons listen on onUpdate().
#include <string>

#include "core/CurrencyType.h"
#include "data/CurrencyData.h"
#include "data/ItemSO.h"
#include "engine/Event.h"

namespace Data {

// What a change of a currency's count does besides changing it: Save writes
// the record at once, Notify raises onUpdate (the displays and buttons follow
// it). Combined with |: AddCoins(-price, CoinChange::Save | CoinChange::Notify).
enum class CoinChange : unsigned { Quiet = 0, Save = 1, Notify = 2 };
constexpr CoinChange operator|(CoinChange a, CoinChange b) {
  return static_cast<CoinChange>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(CoinChange change, CoinChange flag) {
  return (static_cast<unsigned>(change) & static_cast<unsigned>(flag)) != 0;
}

class CurrencySO : public ItemSO {
 public:
  CurrencyType Type() const { return _type; }
  double Count() const { return _currencyData.Count; }

  // A fresh record at the start count, replaced by the saved one if any.
  void Initialize();
  // "Currency." + the type's name: Currency.Coin, Currency.TotalCoins,
  // Currency.BestScore.
  std::string GetKey() const;

  // Neither checks the sign of the result; callers guard spending. `change`
  // says whether the record is saved at once and whether onUpdate is raised.
  void AddCoins(double amount, CoinChange change);
  void SetCoins(double amount, CoinChange change);
  // Writes the record into Data.CurrencyData<key>.json under the key.
  void SaveData();

  // (old count, new count), raised by AddCoins and SetCoins with Notify.
  Engine::Event<double, double>& onUpdate() { return _onUpdate; }

  // Rejects a type number that names no currency.
  void OnLoaded() override;

  static void Reflect(Engine::ClassBuilder<CurrencySO>& b) { b.Base<ItemSO>().Field("_type", &CurrencySO::_type); }

 private:
  CurrencyType _type = CurrencyType::Coin;
  CurrencyData _currencyData;
  Engine::Event<double, double> _onUpdate;
};

}  // namespace Data
