// Names of the shared enumerations, for designer data, logs and the event log.
#include "core/BlockLineType.h"
#include "core/BlockType.h"
#include "core/BonusType.h"
#include "core/BulletType.h"
#include "core/CollisionVector.h"
#include "core/ColorBlockType.h"
#include "core/ComplexityType.h"
#include "core/CurrencyType.h"
#include "core/DirectionType.h"
#include "core/IVibration.h"
#include "core/OrientationType.h"
#include "core/ShotType.h"
#include "core/UpgradeType.h"
#include "engine/Reflection.h"

namespace BaseCore {

// The unnamed parameter only selects the overload; its value is ignored. The table is built on the
// first call and lives until the program ends, so callers may keep the reference. This holds for
// the other overloads here too.
const Engine::EnumInfo& DescribeEnum(BonusType) {
  static const Engine::EnumInfo info = Engine::MakeEnumInfo("BonusType", {{"FrontShot", 0},
                                                                          {"SideShot", 1},
                                                                          {"Drons", 2},
                                                                          {"Laser", 3},
                                                                          {"Ricochet", 4},
                                                                          {"Damage", 5},
                                                                          {"FireRate", 6},
                                                                          {"Shield", 7}});
  return info;
}
// The numbers are written out by hand, so a change to the enumeration has to be repeated in its
// table, or names and values drift apart.
const Engine::EnumInfo& DescribeEnum(OrientationType) {
  static const Engine::EnumInfo info =
      Engine::MakeEnumInfo("OrientationType", {{"Default", 0}, {"GamePlay", 1}, {"High", 2}, {"Boss", 3}});
  return info;
}
const Engine::EnumInfo& DescribeEnum(BlockType) {
  static const Engine::EnumInfo info = Engine::MakeEnumInfo("BlockType", {{"Simple", 0}, {"Thorn", 1}, {"Gun", 2}});
  return info;
}
// Names are matched as text, so "GREEEN" has to keep this spelling for as long as designer data
// uses it.
const Engine::EnumInfo& DescribeEnum(ColorBlockType) {
  static const Engine::EnumInfo info =
      Engine::MakeEnumInfo("ColorBlockType", {{"GREEEN", 0}, {"ORANGE", 1}, {"RED", 2}, {"PURPLE", 3}});
  return info;
}
// The digit in a name is not its value: "Chess_2" is 1 and "Chess_3" is 2.
const Engine::EnumInfo& DescribeEnum(BlockLineType) {
  static const Engine::EnumInfo info = Engine::MakeEnumInfo(
      "BlockLineType",
      {{"Line", 0}, {"Chess_2", 1}, {"Chess_3", 2}, {"Moving", 3}, {"Empty", 4}, {"Enemy", 5}, {"Hazard", 6}});
  return info;
}
// "Enemy" is 1 here and 5 in BlockLineType, so a name means something only together with its own
// table.
const Engine::EnumInfo& DescribeEnum(BulletType) {
  static const Engine::EnumInfo info = Engine::MakeEnumInfo("BulletType", {{"Player", 0}, {"Enemy", 1}});
  return info;
}
// These names are lower case, unlike those of DirectionType, and the numbers differ as well: left
// is 0 here and 2 there. A value of one must not be cast to the other.
const Engine::EnumInfo& DescribeEnum(CollisionVector) {
  static const Engine::EnumInfo info =
      Engine::MakeEnumInfo("CollisionVector", {{"left", 0}, {"right", 1}, {"top", 2}, {"bottom", 3}});
  return info;
}
const Engine::EnumInfo& DescribeEnum(ComplexityType) {
  static const Engine::EnumInfo info =
      Engine::MakeEnumInfo("ComplexityType", {{"Easy", 0}, {"Medium", 1}, {"Hard", 2}});
  return info;
}
// The values run in three groups of three, so DiagonalDouble is 3 + 1 = 4. A new entry in the
// middle would shift the later numbers away from the ones ShotType declares.
const Engine::EnumInfo& DescribeEnum(ShotType) {
  static const Engine::EnumInfo info = Engine::MakeEnumInfo("ShotType", {{"Single", 0},
                                                                         {"Double", 1},
                                                                         {"ThreeInRow", 2},
                                                                         {"DiagonalSingle", 3},
                                                                         {"DiagonalDouble", 4},
                                                                         {"DiagonalThree", 5},
                                                                         {"SatelliteSingle", 6},
                                                                         {"SatelliteDouble", 7},
                                                                         {"SatelliteThree", 8}});
  return info;
}
// Zero is taken by "Not", so a zero-initialised value names no side.
const Engine::EnumInfo& DescribeEnum(DirectionType) {
  static const Engine::EnumInfo info =
      Engine::MakeEnumInfo("DirectionType", {{"Not", 0}, {"Right", 1}, {"Left", 2}, {"Top", 3}, {"Bottom", 4}});
  return info;
}
// SystemSettings::SwitchVibra asks for Pop, value 1 in this table.
const Engine::EnumInfo& DescribeEnum(VibrationType) {
  static const Engine::EnumInfo info =
      Engine::MakeEnumInfo("VibrationType", {{"Default", 0}, {"Pop", 1}, {"Peek", 2}, {"Nope", 3}});
  return info;
}

}  // namespace BaseCore

namespace Data {

// CurrencySO builds its save key from these names and rejects a type number that has none here.
// Renaming "Coin" would change the key Currency.Coin, and the record saved under it would no
// longer be found.
const Engine::EnumInfo& DescribeEnum(CurrencyType) {
  // TotalCoins before BigCoin: the value 1 is named "TotalCoins".
  static const Engine::EnumInfo info =
      Engine::MakeEnumInfo("CurrencyType", {{"Coin", 0}, {"TotalCoins", 1}, {"BestScore", 2}, {"BigCoin", 1}});
  return info;
}
// Defined in Data beside its enumeration, where argument-dependent lookup finds it for an
// unqualified call. Moved into BaseCore, it would be a different function from the one
// UpgradeType.h declares.
const Engine::EnumInfo& DescribeEnum(UpgradeType) {
  static const Engine::EnumInfo info = Engine::MakeEnumInfo("UpgradeType", {{"ShootFireRate", 0}, {"ShootDamage", 1}});
  return info;
}

}  // namespace Data
