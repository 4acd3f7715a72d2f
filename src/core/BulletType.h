#pragma once
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace BaseCore {

// Owner side of a bullet.
enum class BulletType : int32_t {
  Player = 0,
  Enemy = 1,
};
const Engine::EnumInfo& DescribeEnum(BulletType);

}  // namespace BaseCore
