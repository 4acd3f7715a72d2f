// Upgrade assets: the price rule, notifications, keys and saving.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "EconomyFixture.h"
#include "data/UpgradeSO.h"
#include "engine/Assets.h"
#include "engine/FileSystem.h"

using namespace Engine;
using Data::UpgradeSO;
using Data::UpgradeType;

namespace {
// Runs upgrade assets through purchases, saves and restarts on top of the economy fixture. SetUp
// writes two configurations, and Load fetches one by name and initializes it, which must happen
// again after each Restart because the new runtime reads every asset from its file. The tests then
// compare level, price, notifications and the save file with values worked out by hand.
class UpgradeTest : public ::testing::Test, protected TestKit::EconomyFixture {
 protected:
  void SetUp() override {
    // The maximum level of 2 is low on purpose: the purchase test goes past it to level 4.
    WriteConfig("Damage", R"({"type": "UpgradeSO", "_type": "ShootDamage", "_startLevel": 1,
                              "_startPrice": 100, "_addPrice": 10, "_multPrice": 1.1, "_maxLevel": 2})");
    // Adding 0 and multiplying by 1 gives a price that stays at 75 whatever the level.
    WriteConfig("Flat", R"({"type": "UpgradeSO", "_type": "ShootFireRate", "_startLevel": 1,
                            "_startPrice": 75, "_addPrice": 0, "_multPrice": 1})");
  }
  // The asset must not be used after a Restart; call this again for a new pointer.
  static UpgradeSO* Load(const char* name) {
    UpgradeSO* u = Assets::GetConfig<UpgradeSO>(name);
    u->Initialize();
    return u;
  }
  // Records both channels: the asset's own event passes the old and new level, the hub passes the
  // upgrade type and the new level only.
  struct Listener {
    std::vector<std::pair<int, int>> levels;
    std::vector<std::pair<UpgradeType, int>> hub;
    void OnUpdate(int from, int to) { levels.emplace_back(from, to); }
    void OnUpgrade(UpgradeType type, int level) { hub.emplace_back(type, level); }
  };
  std::string DamageFile() const { return SaveFile("Data.UpgradeDataUpgrade.ShootDamage.json"); }
};
}  // namespace

TEST_F(UpgradeTest, EachPurchaseGrowsThePriceFromTheLevelBeforeIt) {
  UpgradeSO* damage = Load("Damage");
  EXPECT_EQ(damage->GetKey(), "Upgrade.ShootDamage");
  EXPECT_EQ(damage->Level(), 1);
  EXPECT_FLOAT_EQ(damage->Price(), 100.0f);

  Listener listener;
  damage->onUpdate().Subscribe(&listener, &Listener::OnUpdate);
  BaseCore::Events::OnUpgrade.Subscribe(&listener, &Listener::OnUpgrade);
  // The rule is (price + 10 * old level) * 1.1: (100 + 10) * 1.1 = 121, (121 + 20) * 1.1 = 155.1,
  // (155.1 + 30) * 1.1 = 203.61.
  const float prices[] = {121.0f, 155.1f, 203.61f};
  for (float price : prices) {
    // Passing true saves each purchase, which is why level 4 is found again after the restart
    // below.
    damage->AddLevel(1, true);
    EXPECT_NEAR(damage->Price(), price, 1e-3f);
  }
  // Levels are not capped by _maxLevel (2).
  EXPECT_EQ(damage->Level(), 4);
  EXPECT_EQ(listener.levels, (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}}));
  EXPECT_EQ(listener.hub,
            (std::vector<std::pair<UpgradeType, int>>{
                {UpgradeType::ShootDamage, 2}, {UpgradeType::ShootDamage, 3}, {UpgradeType::ShootDamage, 4}}));
  // Only the asset's event is left by hand; Restart resets the hub.
  damage->onUpdate().Unsubscribe(&listener, &Listener::OnUpdate);

  Restart();
  UpgradeSO* reloaded = Load("Damage");
  EXPECT_EQ(reloaded->Level(), 4);
  EXPECT_NEAR(reloaded->Price(), 203.61f, 1e-3f);
}

TEST_F(UpgradeTest, ALevelJumpGrowsThePriceOnceAndSavesOnlyWhenAsked) {
  UpgradeSO* damage = Load("Damage");
  damage->AddLevel(2, false);
  EXPECT_EQ(damage->Level(), 3);
  EXPECT_NEAR(damage->Price(), 121.0f, 1e-3f);  // (100 + 10 * 1) * 1.1, with the old level
  EXPECT_FALSE(FileSystem::FileExists(DamageFile()));
  damage->SaveData();
  // The record sits under the upgrade's key in an indented file, the same shape the out-of-range
  // test writes by hand.
  EXPECT_EQ(TestKit::ReadFile(DamageFile()),
            "{\n  \"Upgrade.ShootDamage\": {\n    \"Count\": 0.0,\n    \"Level\": 3,\n    \"Price\": 121.0\n  }\n}\n");

  UpgradeSO* flat = Load("Flat");
  for (int i = 0; i < 5; ++i) flat->AddLevel(1, false);
  // Each step gives (75 + 0) * 1, so five of them leave the price exactly equal.
  EXPECT_EQ(flat->Price(), 75.0f);
  EXPECT_EQ(flat->Level(), 6);
}

TEST_F(UpgradeTest, OutOfRangeFieldsGiveTheStartValues) {
  // Every field is checked: a level the multipliers cannot take (the lowest
  // int overflowed them), counts and prices below zero or not finite.
  const char* records[] = {
      R"({"Upgrade.ShootDamage": {"Count": 0, "Level": 9, "Price": -5}})",
      R"({"Upgrade.ShootDamage": {"Count": 0, "Level": -2147483648, "Price": 5}})",
      R"({"Upgrade.ShootDamage": {"Count": 0, "Level": -1, "Price": 5}})",
      R"({"Upgrade.ShootDamage": {"Count": 0, "Level": 2147483647, "Price": 5}})",
      R"({"Upgrade.ShootDamage": {"Count": 0, "Level": 4294967299, "Price": 5}})",
      R"({"Upgrade.ShootDamage": {"Count": -1, "Level": 9, "Price": 5}})",
      R"({"Upgrade.ShootDamage": {"Count": 0, "Level": 9, "Price": 1e39}})",
  };
  for (const char* text : records) {
    TestKit::WriteFile(DamageFile(), text);
    // Must follow the write, so that the new runtime meets the bad record when it loads the asset.
    Restart();
    UpgradeSO* damage = Load("Damage");
    EXPECT_EQ(damage->Level(), 1) << text;
    EXPECT_EQ(damage->Price(), 100.0f) << text;
    // Stops the test here if there is no copy, since back() on an empty list is undefined.
    ASSERT_FALSE(FileSystem::KeptCopies(DamageFile()).empty());
    // Earlier rounds leave copies too, so the last one has to be this round's text, unchanged.
    EXPECT_EQ(TestKit::ReadFile(FileSystem::KeptCopies(DamageFile()).back()), text);
  }
}
