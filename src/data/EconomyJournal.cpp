/*
 * Keeps one pending change of the economy as a JSON document with a single key, and checks it
 * again before it can be applied. Write replaces the whole file. Read loads the record over values
 * marked missing and sets the entry's kind only after the record's own check passes, so callers
 * must look at the kind before the values. IdOf tells which journal last wrote a record, which
 * lets the data manager skip records already done.
 */
#include "data/EconomyJournal.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "data/ObjectSaver.h"
#include "data/UpgradeData.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"

namespace Data {

namespace {
// Write and Read share these keys: a journal left under a renamed key would be kept aside instead
// of applied.
const char* kClaimKey = "Claim";
const char* kPurchaseKey = "Purchase";
// Marks a missing number, because 0 is a valid count and could not be told from one.
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

bool CountOk(double v, const char* name, std::string& problem) {
  // Tested before isfinite, which NaN fails too, so that a missing value is reported as missing.
  if (std::isnan(v)) {
    problem = std::string("no ") + name;
    return false;
  }
  if (!std::isfinite(v) || v < 0) {
    problem = std::string(name) + " " + std::to_string(v) + " is not a count the game can have written";
    return false;
  }
  return true;
}

bool IdOk(int id, std::string& problem) {
  // 0 passes: Read starts Id there, so a journal without a number is still accepted.
  if (id >= 0) return true;
  problem = "Id " + std::to_string(id) + " is not a journal number";
  return false;
}

// Loads the record under `key` into one whose values are all marked
// missing, so that a value the file lacks fails the record's check instead
// of reading as 0. False when the file was damaged (then kept aside by the
// load, which runs the same check).
template <class T> bool LoadWhole(const char* key, T& record) {
  record = Engine::SaveFile::Load(key, EconomyJournal::File(), record);
  // Load returns only a record, so the check runs again here to learn whether it is whole.
  std::string problem;
  return record.ValidateLoaded(problem);
}

void KeepAside(const std::string& path, const std::string& why) {
  std::string error, kept;
  if (Engine::FileSystem::KeepAside(path, &error, &kept))
    Engine::Log::Warning("The coin journal " + path + " " + why + "; kept as " + kept + ", not applied");
  else Engine::Log::Warning("The coin journal " + path + " " + why + " and " + error + "; not applied");
}
}  // namespace

bool CoinClaim::ValidateLoaded(std::string& problem) const {
  return CountOk(Bank, "Bank", problem) && CountOk(Best, "Best", problem) && CountOk(Claimed, "Claimed", problem) &&
         IdOk(Id, problem);
}

bool UpgradePurchase::ValidateLoaded(std::string& problem) const {
  if (!DescribeEnum(Upgrade).NameOf(static_cast<int>(Upgrade))) {
    problem = "no Upgrade";
    return false;
  }
  if (!DescribeEnum(Currency).NameOf(static_cast<int>(Currency))) {
    problem = "no Currency";
    return false;
  }
  if (Level < 0 || Level > UpgradeData::kMaxLevel) {
    // -1 is the mark Read starts Level from.
    problem = Level == -1 ? "no Level" : "Level " + std::to_string(Level) + " is not a level the game can have saved";
    return false;
  }
  if (std::isnan(Price)) {
    problem = "no Price";
    return false;
  }
  if (!std::isfinite(Price) || Price < 0) {
    problem = "Price " + std::to_string(Price) + " is not a price the game can have saved";
    return false;
  }
  return CountOk(Count, "Count", problem) && IdOk(Id, problem);
}

// Purchases share the claim's file, so at most one change is pending.
std::string EconomyJournal::File() { return ObjectSaver::GetSavingPathFile<CoinClaim>(""); }

EconomyJournal::Entry EconomyJournal::Read() {
  Entry out;
  const std::string path = File();
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as something
  // at the path.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return out;
  if (!Engine::FileSystem::FileExists(path)) {
    KeepAside(path, "is not a file");
    return out;
  }
  if (Engine::SaveFile::HasKey(kClaimKey, path)) {
    out.claim = {kNoValue, kNoValue, kNoValue, 0};
    if (LoadWhole(kClaimKey, out.claim)) out.kind = Entry::Kind::Claim;
    return out;  // a damaged one is kept aside by the load
  }
  if (Engine::SaveFile::HasKey(kPurchaseKey, path)) {
    // Level 0 and price 0 would pass the check, hence -1 and NaN as marks.
    out.purchase = {static_cast<UpgradeType>(-1),  -1,       std::numeric_limits<float>::quiet_NaN(),
                    static_cast<CurrencyType>(-1), kNoValue, 0};
    if (LoadWhole(kPurchaseKey, out.purchase)) out.kind = Entry::Kind::Purchase;
    return out;
  }
  // Not a JSON object, unreadable, or neither a claim nor a purchase.
  KeepAside(path, "cannot be read as a claim or a purchase");
  return out;
}

static bool WriteJournal(const char* key, const std::string& record) {
  std::string error;
  // The record is already JSON text and goes in unquoted, giving {"Claim": {...}}.
  if (Engine::FileSystem::WriteTextAtomic(EconomyJournal::File(), "{\"" + std::string(key) + "\": " + record + "}\n",
                                          &error))
    return true;
  Engine::Log::Warning("The coin journal could not be written (" + error + ")");
  return false;
}

bool EconomyJournal::Write(const CoinClaim& claim) { return WriteJournal(kClaimKey, Engine::JsonText::Write(claim)); }

bool EconomyJournal::Write(const UpgradePurchase& purchase) {
  return WriteJournal(kPurchaseKey, Engine::JsonText::Write(purchase));
}

void EconomyJournal::Remove() {
  std::string error;
  if (!Engine::FileSystem::Delete(File(), &error))
    Engine::Log::Warning("Error: " + error + " (it will not be applied again)");
}

int EconomyJournal::IdOf(const std::string& key, const std::string& path) {
  // Journal numbers start at 1, so 0 is below them all. A record at 4 takes journal 5 but skips
  // journal 4.
  return Engine::SaveFile::Load<int>(key + ".Journal", path, 0);
}

}  // namespace Data
