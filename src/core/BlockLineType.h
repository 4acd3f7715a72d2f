#pragma once
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace BaseCore {

// Layouts of a line of blocks. Enemy lays one of the spawner's track enemies
// instead of blocks, Hazard one of its fixed hazards (a spike bar between
// rows).
enum class BlockLineType : int32_t {
  Line = 0,
  Chess_2 = 1,
  Chess_3 = 2,
  Moving = 3,
  Empty = 4,
  Enemy = 5,
  Hazard = 6,
};
const Engine::EnumInfo& DescribeEnum(BlockLineType);

}  // namespace BaseCore
