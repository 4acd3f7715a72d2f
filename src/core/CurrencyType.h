#pragma once
#include <cstdint>

namespace Engine {
struct EnumInfo;
}

namespace Data {

// Kinds of counted currency. BigCoin is a second name of TotalCoins (the
// bank): where the value 1 becomes a name (save identifiers), it is
// "TotalCoins".
enum class CurrencyType : int32_t {
  Coin = 0,
  TotalCoins = 1,
  BestScore = 2,
  BigCoin = 1,
};
const Engine::EnumInfo& DescribeEnum(CurrencyType);

}  // namespace Data
