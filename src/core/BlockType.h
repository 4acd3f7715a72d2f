#pragma once
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace BaseCore {

// Kinds of block on the track.
enum class BlockType : int32_t {
  Simple = 0,
  Thorn = 1,
  Gun = 2,
};
const Engine::EnumInfo& DescribeEnum(BlockType);

}  // namespace BaseCore
