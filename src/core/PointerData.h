#pragma once
#include "engine/Math.h"

namespace BaseCore {

// One drag callback of the touch panel: movement since the previous drag
// callback and the pointer position, both in screen pixels.
class PointerData {
 public:
  Engine::Vec2 delta{0.0f};
  Engine::Vec2 position{0.0f};
};

}  // namespace BaseCore
