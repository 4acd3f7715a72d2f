#pragma once
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace BaseCore {

// Declared with the vocabulary; nothing reads it yet.
enum class ComplexityType : int32_t {
  Easy = 0,
  Medium = 1,
  Hard = 2,
};
const Engine::EnumInfo& DescribeEnum(ComplexityType);

}  // namespace BaseCore
