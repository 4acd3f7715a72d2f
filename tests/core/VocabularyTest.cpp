// The shared vocabulary's fixed values, the short number format and the
// difficulty multiplier.
#include <gtest/gtest.h>

#include "core/BonusType.h"
#include "core/CurrencyType.h"
#include "engine/Reflection.h"
#include "game/blocks/BlockTexts.h"
#include "game/blocks/Difficulty.h"

// Two enumerators share the value 1. Turning it into text can give only one name, while parsing
// accepts the other name too.
TEST(VocabularyTest, CurrencyValueOneIsNamedTotalCoins) {
  EXPECT_EQ(Data::CurrencyType::BigCoin, Data::CurrencyType::TotalCoins);
  EXPECT_STREQ(Engine::EnumName(Data::CurrencyType::BigCoin), "TotalCoins");
  int value = -1;
  EXPECT_TRUE(Data::DescribeEnum(Data::CurrencyType{}).Parse("BigCoin", value));
  EXPECT_EQ(value, 1);
  EXPECT_STREQ(Engine::EnumName(BaseCore::BonusType::Shield), "Shield");
}

TEST(VocabularyTest, ShortNumberFormat) {
  struct Row {
    float number;
    const char* text;
  };
  const Row rows[] = {
      {0, "0"},           {999, "999"},       {999.5f, "1.00K"},  // strictly above 999
      {1000, "1.00K"},    {1500, "1.50K"},    {12345, "12.3K"},   {123456, "123K"},
      {2500000, "2.50M"}, {1000000, "1.00M"}, {3.2e12f, "3.20T"}, {-5, "-5"},
  };
  for (const Row& r : rows) EXPECT_EQ(Game::BlockTexts::ConvertFloatToString(r.number, 2), r.text) << r.number;
  // Past the last suffix the number grows instead of running off the table.
  EXPECT_EQ(Game::BlockTexts::ConvertFloatToString(5e20f, 2), "500000Q");
}

TEST(VocabularyTest, DifficultyMultiplier) {
  Game::DifficultySettingsSO s;
  s._stageDiffMult = 2;
  s._levelDiffMult = 3;
  Game::Difficulty d;
  d._settings = &s;
  EXPECT_FLOAT_EQ(d.GetTotalMult(0, 0, 0), 1);
  EXPECT_NEAR(d.GetTotalMult(1, 1, 0.5f), 8.485f, 1e-3f);
  EXPECT_FLOAT_EQ(d.GetTotalMult(2, 1, 1), d.GetTotalMult(2, 2, 0));
  // The first player level's share holds on all of its stages, and only there.
  s._firstLevelMult = 0.5f;
  EXPECT_FLOAT_EQ(d.GetTotalMult(0, 0, 0), 0.5f);
  EXPECT_FLOAT_EQ(d.GetTotalMult(0, 2, 1), 4);
  EXPECT_NEAR(d.GetTotalMult(1, 1, 0.5f), 8.485f, 1e-3f);
}
