#pragma once
// The number labels of a block, and the game's short number format
// (999, 1.00K, 12.3K, 123K, 2.50M ...) that the coin counters and the upgrade
// buttons use too.
#include <string>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace Game {

class BlockTexts : public Engine::Component {
 public:
  static constexpr const char* _scoreNames[5] = {"K", "M", "B", "T", "Q"};

  // Up to 999 without decimals; above, divided by 1000 until at most 999,
  // with maxDigits decimals less one for each of >10 and >100, and the
  // suffix. 999.5 already reads 1.00K.
  static std::string ConvertFloatToString(float number, int maxDigits);

  static void Reflect(Engine::ClassBuilder<BlockTexts>&) {}
};

}  // namespace Game
