/*
 * Checks the loaded values of power-up assets and throws a DataError at the first broken rule. The
 * weapon variant then sizes its per-level tables against the level limit.
 */
#include "data/BonusSO.h"

#include <string>

#include "data/WeaponBonusSO.h"
#include "engine/DataError.h"

namespace Data {

CD_REGISTER_ASSET(BonusSO);
CD_REGISTER_ASSET(WeaponBonusSO);

namespace {
[[noreturn]] void Reject(const char* field, const std::string& problem) {
  throw Engine::DataError("", "", field, problem);
}
}  // namespace

void BonusSO::OnLoaded() {
  if (_maxLevel < 0) Reject("_maxLevel", "must be 0 (no limit) or more, is " + std::to_string(_maxLevel));
  // With _maxLevel 5 the start may be -1 to 5; with 0 there is no upper bound, so 50 passes.
  if (_startLevel < -1 || (_maxLevel > 0 && _startLevel > _maxLevel))
    Reject("_startLevel", "must be from -1 (not carried) to _maxLevel (" + std::to_string(_maxLevel) + "), is " +
                              std::to_string(_startLevel));
  if (_startProb < 0) Reject("_startProb", "an offer weight cannot be negative");
  if (_endProb < 0) Reject("_endProb", "an offer weight cannot be negative");
}

void WeaponBonusSO::OnLoaded() {
  // The base check must come first: a _maxLevel of -1 would wrap to 0 needed entries below and let
  // empty tables pass.
  BonusSO::OnLoaded();
  // Levels 0 to MaxLevel each need an entry; without a limit, at least one.
  const size_t needed = static_cast<size_t>(_maxLevel) + 1;
  auto check = [&](const char* field, size_t size) {
    // Longer tables are accepted: with _maxLevel 3, four entries are needed and six pass.
    if (size < needed)
      Reject(field, "needs an entry for every level from 0 to " + std::to_string(_maxLevel) + " (" +
                        std::to_string(needed) + "), has " + std::to_string(size));
  };
  check("_damageMultOnLevel", _damageMultOnLevel.size());
  check("_fireRateMultOnLevel", _fireRateMultOnLevel.size());
  check("_bulletScaleMultOnLevel", _bulletScaleMultOnLevel.size());
  check("_bulletColorOnLevel", _bulletColorOnLevel.size());
}

}  // namespace Data
