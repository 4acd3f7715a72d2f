#pragma once
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace BaseCore {

// Declared with the vocabulary; nothing reads it yet.
enum class DirectionType : int32_t {
  Not = 0,
  Right = 1,
  Left = 2,
  Top = 3,
  Bottom = 4,
};
const Engine::EnumInfo& DescribeEnum(DirectionType);

}  // namespace BaseCore
