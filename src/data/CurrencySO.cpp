/*
 * Keeps a currency's record in memory and moves it to and from its save file. Initialize and
 * SaveData build the key and path the same way, so a saved record is found again.
 */
#include "data/CurrencySO.h"

#include "data/ObjectSaver.h"
#include "engine/DataError.h"
#include "engine/SaveFile.h"

namespace Data {

CD_REGISTER_ASSET(CurrencySO);

void CurrencyData::Init(const CurrencySO& currencySO) { Count = currencySO.StartCount(); }

void CurrencySO::Initialize() {
  CurrencyData fresh;
  fresh.Init(*this);
  const std::string key = GetKey();
  _currencyData = Engine::SaveFile::Load(key, ObjectSaver::GetSavingPathFile<CurrencyData>(key), fresh);
}

void CurrencySO::OnLoaded() {
  // The number comes from the asset and may be anything; GetKey later needs a name for it.
  if (!DescribeEnum(CurrencyType{}).NameOf(static_cast<int>(_type)))
    throw Engine::DataError("", "", "_type", std::to_string(static_cast<int>(_type)) + " is not a CurrencyType");
}

std::string CurrencySO::GetKey() const { return std::string("Currency.") + Engine::EnumName(_type); }

void CurrencySO::AddCoins(double amount, CoinChange change) {
  const double old = _currencyData.Count;
  _currencyData.Count = old + amount;
  // The count is already changed when listeners run, so Count() agrees with the new amount: adding
  // 5 to 10 raises (10, 15). Saving comes last and includes any change a listener makes.
  if (Has(change, CoinChange::Notify)) _onUpdate.Raise(old, old + amount);
  if (Has(change, CoinChange::Save)) SaveData();
}

void CurrencySO::SetCoins(double amount, CoinChange change) {
  const double old = _currencyData.Count;
  _currencyData.Count = amount;
  if (Has(change, CoinChange::Notify)) _onUpdate.Raise(old, amount);
  if (Has(change, CoinChange::Save)) SaveData();
}

void CurrencySO::SaveData() {
  const std::string key = GetKey();
  Engine::SaveFile::Save(key, _currencyData, ObjectSaver::GetSavingPathFile<CurrencyData>(key));
}

}  // namespace Data
