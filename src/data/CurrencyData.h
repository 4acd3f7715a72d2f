#pragma once
// The saved record of one currency (run coins, bank, best result), held live
// by its CurrencySO and stored under "Currency.<type>" in
// Data.CurrencyDataCurrency.<type>.json.
#include "data/ItemData.h"

namespace Data {

class CurrencySO;

struct CurrencyData : ItemData {
  // Count = the asset's start count.
  void Init(const CurrencySO& currencySO);

  static void Reflect(Engine::ClassBuilder<CurrencyData>& b) { b.Base<ItemData>(); }
};

}  // namespace Data
