#pragma once
// Design data of a weapon power-up: its base damage, fire rate and bullet
// size, and per-level multipliers and bullet colours. The weapon bonus
// controllers read it on every shot with the weapon's current level.
#include <vector>

#include "data/BonusSO.h"
#include "engine/Math.h"

namespace Data {

class WeaponBonusSO : public BonusSO {
 public:
  // Base value times the level's multiplier. The tables hold an entry for
  // every level from 0 to MaxLevel (checked at load); a level past the table
  // (a bonus without a level limit) uses the last entry.
  float GetDamageOnLevel(int level) const { return _baseDamage * At(_damageMultOnLevel, level); }
  float GetFireRateOnLevel(int level) const { return _baseFireRate * At(_fireRateMultOnLevel, level); }
  float GetBulletScale(int level) const { return _baseBulletScale * At(_bulletScaleMultOnLevel, level); }
  Engine::Color GetBulletColor(int level) const { return At(_bulletColorOnLevel, level); }

  void OnLoaded() override;

  static void Reflect(Engine::ClassBuilder<WeaponBonusSO>& b) {
    b.Base<BonusSO>()
        .Field("_baseDamage", &WeaponBonusSO::_baseDamage)
        .Field("_baseFireRate", &WeaponBonusSO::_baseFireRate)
        .Field("_baseBulletScale", &WeaponBonusSO::_baseBulletScale)
        .Field("_damageMultOnLevel", &WeaponBonusSO::_damageMultOnLevel)
        .Field("_fireRateMultOnLevel", &WeaponBonusSO::_fireRateMultOnLevel)
        .Field("_bulletScaleMultOnLevel", &WeaponBonusSO::_bulletScaleMultOnLevel)
        .Field("_bulletColorOnLevel", &WeaponBonusSO::_bulletColorOnLevel);
  }

 private:
  template <class V> static const typename V::value_type& At(const V& table, int level) {
    // Loading guarantees a non-empty table; clamping keeps a stray level
    // from reading past it.
    size_t i = level < 0 ? 0 : static_cast<size_t>(level);
    return table[i < table.size() ? i : table.size() - 1];
  }

  float _baseDamage = 1;
  float _baseFireRate = 1;
  float _baseBulletScale = 1;
  std::vector<float> _damageMultOnLevel;
  std::vector<float> _fireRateMultOnLevel;
  std::vector<float> _bulletScaleMultOnLevel;
  std::vector<Engine::Color> _bulletColorOnLevel;
};

}  // namespace Data
