#pragma once
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace BaseCore {

// Kinds of power-up the vehicle can carry; a bonus level below 0 means not owned.
enum class BonusType : int32_t {
  FrontShot = 0,
  SideShot = 1,
  Drons = 2,
  Laser = 3,
  Ricochet = 4,
  Damage = 5,
  FireRate = 6,
  Shield = 7,
};
const Engine::EnumInfo& DescribeEnum(BonusType);

}  // namespace BaseCore
