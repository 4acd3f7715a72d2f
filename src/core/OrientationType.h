/*
 * Fixes the 32-bit number behind each camera placement and declares its enum description.
 */
#pragma once
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace BaseCore {

// Named camera placements.
enum class OrientationType : int32_t {
  Default = 0,
  GamePlay = 1,
  High = 2,
  Boss = 3,
};
const Engine::EnumInfo& DescribeEnum(OrientationType);

}  // namespace BaseCore
