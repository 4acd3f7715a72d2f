#pragma once
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace BaseCore {

// Declared with the vocabulary; nothing reads it yet.
enum class ShotType : int32_t {
  Single = 0,
  Double = 1,
  ThreeInRow = 2,
  DiagonalSingle = 3,
  DiagonalDouble = 4,
  DiagonalThree = 5,
  SatelliteSingle = 6,
  SatelliteDouble = 7,
  SatelliteThree = 8,
};
const Engine::EnumInfo& DescribeEnum(ShotType);

}  // namespace BaseCore
