#pragma once
// The journal that makes a change of the economy spread over several save
// files all-or-nothing through a kill at any moment: the claim of a run's
// coins (the best result, the bank and the run counter's claimed mark) and
// an upgrade purchase (the upgrade's level and price, and the bank).
//
//   1. The journal file, <data dir>/data/Data.CoinClaim.json, gets the
//      values the change ends at and a number (Id) above every one before
//      it: one atomic write. From here on the change happens, even through
//      a kill.
//   2. Each record is written with its new value and, in the same atomic
//      write, the Id of the journal that wrote it ("<key>.Journal" next to
//      the record's key).
//   3. The journal is removed.
//
// At start the data manager applies a journal left behind, to the records
// whose Id is below the journal's only: a journal is applied once, even when
// it cannot be removed and is read again at every start, and never undoes
// what came after it. A journal that cannot be read, misses a value or holds
// one the game cannot have written is kept aside (Data.CoinClaim.json.bad,
// as a damaged save is) and applied in no part.
//
// Used by the data manager only, on the main thread.
#include <string>

#include "core/CurrencyType.h"
#include "core/UpgradeType.h"
#include "engine/Reflection.h"
#include "engine/SaveFile.h"

namespace Data {

// A claim of the run's coins, under "Claim": the bank and the best result it
// ends at, and how much of the run counter is then claimed. A journal
// written before journals had numbers has no Id (0).
struct CoinClaim {
  double Bank = 0;
  double Best = 0;
  double Claimed = 0;
  int Id = 0;
  bool ValidateLoaded(std::string& problem) const;
  static void Reflect(Engine::ClassBuilder<CoinClaim>& b) {
    b.Field("Bank", &CoinClaim::Bank)
        .Field("Best", &CoinClaim::Best)
        .Field("Claimed", &CoinClaim::Claimed)
        .Field("Id", &CoinClaim::Id);
  }
};

// An upgrade bought, under "Purchase": the upgrade's record after it, and
// the count the paying currency ends at.
struct UpgradePurchase {
  UpgradeType Upgrade = UpgradeType::ShootFireRate;
  int Level = 0;
  float Price = 0;
  CurrencyType Currency = CurrencyType::TotalCoins;
  double Count = 0;
  int Id = 0;
  bool ValidateLoaded(std::string& problem) const;
  static void Reflect(Engine::ClassBuilder<UpgradePurchase>& b) {
    b.Field("Upgrade", &UpgradePurchase::Upgrade)
        .Field("Level", &UpgradePurchase::Level)
        .Field("Price", &UpgradePurchase::Price)
        .Field("Currency", &UpgradePurchase::Currency)
        .Field("Count", &UpgradePurchase::Count)
        .Field("Id", &UpgradePurchase::Id);
  }
};

class EconomyJournal {
 public:
  // What a journal file holds: nothing (no file, or a damaged one now kept
  // aside), a claim or a purchase.
  struct Entry {
    enum class Kind { None, Claim, Purchase } kind = Kind::None;
    CoinClaim claim;
    UpgradePurchase purchase;
  };

  static std::string File();
  static Entry Read();
  // One atomic write of the whole file (anything it held before is gone).
  // False, with a warning, when it cannot be written: the change must then
  // not go ahead as one that survives a kill.
  static bool Write(const CoinClaim& claim);
  static bool Write(const UpgradePurchase& purchase);
  // Warns when the file cannot be removed (the Ids keep it from being
  // applied twice).
  static void Remove();

  // The Id of the journal that last wrote `key` in the file at `path`, 0
  // when none has.
  static int IdOf(const std::string& key, const std::string& path);
  // `record` under `key`, with `id` beside it, in one atomic write.
  template <class T> static bool SaveRecord(const std::string& key, const T& record, const std::string& path, int id) {
    return Engine::SaveFile::SaveBoth(key, record, key + ".Journal", id, path);
  }
};

}  // namespace Data
