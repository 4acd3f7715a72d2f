#pragma once
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace BaseCore {

// Side of a surface a bullet hit, used to reflect it.
enum class CollisionVector : int32_t {
  left = 0,
  right = 1,
  top = 2,
  bottom = 3,
};
const Engine::EnumInfo& DescribeEnum(CollisionVector);

}  // namespace BaseCore
