#pragma once
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace Data {

// Kinds of permanent upgrade.
enum class UpgradeType : int32_t {
  ShootFireRate = 0,
  ShootDamage = 1,
};
const Engine::EnumInfo& DescribeEnum(UpgradeType);

}  // namespace Data
