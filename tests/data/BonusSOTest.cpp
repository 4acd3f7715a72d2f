// Power-up design data: per-level look-ups and the checks made at load.
#include <gtest/gtest.h>

#include "TestContext.h"
#include "data/WeaponBonusSO.h"
#include "engine/Assets.h"
#include "engine/DataError.h"

using namespace Engine;
using Data::BonusSO;
using Data::WeaponBonusSO;

namespace {
// Each test gets its own empty temp directory as the only asset root, writes JSON configs into it
// and loads them through Assets::GetConfig, then checks either the look-ups or the text of the
// DataError. The asset roots and loaded assets are process-wide, so SetUp and TearDown both
// unload, and the roots found at the start are put back. The last test swaps the temp root for the
// shipped assets and relies on the same TearDown to undo it.
class BonusSOTest : public ::testing::Test {
 protected:
  std::string dir = TestKit::MakeTempDir();
  // Read when the fixture is constructed, before SetUp replaces the roots, so TearDown restores
  // the ones that were in force earlier.
  std::vector<std::string> roots = Assets::Roots();
  void SetUp() override {
    Assets::UnloadAll();
    Assets::SetRoots({dir});
  }
  void TearDown() override {
    Assets::UnloadAll();
    Assets::SetRoots(roots);
    TestKit::RemoveTree(dir);
  }
  void Write(const std::string& name, const std::string& json) {
    TestKit::WriteFile(dir + "/config/" + name + ".json", json);
  }
  // The message loading gives, or "" when it loads.
  std::string ErrorOf(const std::string& name, const std::string& json) {
    // Only a DataError becomes text; an exception of another type leaves this method and fails the
    // test.
    Write(name, json);
    try {
      Assets::GetConfig<BonusSO>(name);
    } catch (const DataError& e) {
      return e.what();
    }
    return "";
  }
};

// _maxLevel 2 means levels 0 to 2, so each table has three entries. The last colour is an array,
// so both ways of writing a colour are read. Two tests share this text: one for its values, one as
// the config that must load.
const char* kGun = R"({"type": "WeaponBonusSO", "_name": "Front shot", "_icon": "icon_front_shot",
  "_startLevel": 0, "_maxLevel": 2, "_startProb": 1, "_endProb": 0.25,
  "_baseDamage": 10, "_baseFireRate": 4, "_baseBulletScale": 0.5,
  "_damageMultOnLevel": [1, 1.5, 2.5], "_fireRateMultOnLevel": [1, 1.25, 1.5],
  "_bulletScaleMultOnLevel": [1, 1.2, 1.4], "_bulletColorOnLevel": ["#FFFFFF", "#FFD000", [1, 0, 0, 1]]})";
}  // namespace

TEST_F(BonusSOTest, WeaponLooksUpItsLevelTables) {
  Write("FrontShot", kGun);
  // The load asks for the base type and the "type" field picks the class that is built, which the
  // cast confirms.
  auto* gun = dynamic_cast<WeaponBonusSO*>(Assets::GetConfig<BonusSO>("FrontShot"));
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->Name(), "Front shot");
  EXPECT_EQ(gun->Icon(), "icon_front_shot");
  EXPECT_EQ(gun->MaxLevel(), 2);
  EXPECT_FLOAT_EQ(gun->EndProb(), 0.25f);
  EXPECT_FLOAT_EQ(gun->GetDamageOnLevel(0), 10.0f);
  // A look-up is the base value times the table entry for that level: 10 * 2.5 = 25 here, 4 * 1.25
  // = 5 for the fire rate, 0.5 * 1.4 = 0.7 for the scale.
  EXPECT_FLOAT_EQ(gun->GetDamageOnLevel(2), 25.0f);
  EXPECT_FLOAT_EQ(gun->GetFireRateOnLevel(1), 5.0f);
  EXPECT_FLOAT_EQ(gun->GetBulletScale(2), 0.7f);
  EXPECT_EQ(gun->GetBulletColor(2), Color(1, 0, 0, 1));
}

TEST_F(BonusSOTest, LoadRejectsLevelRangesAndShortTables) {
  struct Case {
    const char* json;
    const char* field;  // named in the message
  };
  const Case cases[] = {
      {R"({"type": "BonusSO", "_maxLevel": -1})", "_maxLevel"},
      {R"({"type": "BonusSO", "_startLevel": 4, "_maxLevel": 3})", "_startLevel"},
      {R"({"type": "BonusSO", "_startLevel": -2})", "_startLevel"},
      {R"({"type": "BonusSO", "_startProb": -1})", "_startProb"},
      // Three levels (0 to 2) but only two damage entries.
      {R"({"type": "WeaponBonusSO", "_maxLevel": 2, "_damageMultOnLevel": [1, 2], "_fireRateMultOnLevel": [1, 1, 1],
          "_bulletScaleMultOnLevel": [1, 1, 1], "_bulletColorOnLevel": ["#FFFFFF", "#FFFFFF", "#FFFFFF"]})",
       "_damageMultOnLevel"},
      // No level limit still needs one entry to read.
      {R"({"type": "WeaponBonusSO", "_maxLevel": 0, "_damageMultOnLevel": [1], "_fireRateMultOnLevel": [1],
          "_bulletScaleMultOnLevel": [1], "_bulletColorOnLevel": []})",
       "_bulletColorOnLevel"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new name for each case (Bad0, Bad1 and so on) ties the file name in the message to this
    // case's own file.
    std::string name = "Bad" + std::to_string(n++);
    std::string error = ErrorOf(name, c.json);
    EXPECT_NE(error.find(name + ".json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
  // The counterpart to the rejections: a valid config through the same path gives no message.
  EXPECT_EQ(ErrorOf("Good", kGun), "");
}

TEST_F(BonusSOTest, TheGamesEightPowerUpsLoad) {
  Assets::SetRoots({CUBEDRIVE_SOURCE_ASSETS});
  const char* weapons[] = {"BonusFrontShot", "BonusSideShot", "BonusDrons", "BonusLaser"};
  const char* abilities[] = {"BonusRicochet", "BonusDamage", "BonusFireRate", "BonusShield"};
  for (const char* name : weapons) {
    auto* gun = dynamic_cast<WeaponBonusSO*>(Assets::GetConfig<BonusSO>(name));
    ASSERT_NE(gun, nullptr) << name;
    EXPECT_GT(gun->MaxLevel(), 0) << name;  // offered by the selection panel, so its weight is defined
    EXPECT_FALSE(gun->Icon().empty()) << name;
    // Compares the two ends of the table only; a dip at a level in between would pass.
    EXPECT_GT(gun->GetFireRateOnLevel(gun->MaxLevel()), gun->GetFireRateOnLevel(0)) << name;
  }
  for (const char* name : abilities) {
    BonusSO* bonus = Assets::GetConfig<BonusSO>(name);
    ASSERT_NE(bonus, nullptr) << name;
    // Abilities have to load as plain BonusSO, so here the failed cast is the wanted result.
    EXPECT_EQ(dynamic_cast<WeaponBonusSO*>(bonus), nullptr) << name;
    EXPECT_GT(bonus->MaxLevel(), 0) << name;
    EXPECT_FALSE(bonus->Name().empty()) << name;
  }
}
