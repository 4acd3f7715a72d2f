#pragma once
// The game's short number format: 999, 1.00K, 12.3K, 123K, 2.50M ... It is
// what a block's hit points, the coin counters, the upgrade prices and the
// win panel's earnings read; Game::BlockTexts::ConvertFloatToString is the
// same function under the block labels' name.
#include <string>

namespace Toolbox {

// The suffixes of thousands, millions, billions, trillions and quadrillions.
inline constexpr const char* kShortNumberSuffixes[5] = {"K", "M", "B", "T", "Q"};

// Up to 999 without decimals; above, divided by 1000 until at most 999,
// with maxDigits decimals less one for each of >10 and >100, and the
// suffix. 999.5 already reads 1.00K; past quadrillions the last suffix
// stays and the number grows instead. The decimal separator is the user's.
std::string ShortNumber(float number, int maxDigits);

}  // namespace Toolbox
