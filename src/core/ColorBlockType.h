#pragma once
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace BaseCore {

// Colour classes of blocks (the first is spelled with three E: stored data uses it).
enum class ColorBlockType : int32_t {
  GREEEN = 0,
  ORANGE = 1,
  RED = 2,
  PURPLE = 3,
};
const Engine::EnumInfo& DescribeEnum(ColorBlockType);

}  // namespace BaseCore
