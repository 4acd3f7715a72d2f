// The data manager with the game's own currency and upgrade assets: loading
// at creation, and the settling of coins at the ends of runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "EconomyFixture.h"
#include "data/DataManager.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

using namespace Engine;
using BaseCore::Controllers;
using BaseCore::Events;
using Data::CurrencySO;
using Data::DataManager;

namespace {
constexpr const char* kScene = R"({"objects": [{"name": "Data", "components": [{"type": "DataManager",
    "_currencySOs": ["CurrencyCoin", "CurrencyTotalCoins", "CurrencyBestScore"],
    "_upgradeSOs": ["UpgradeFireRate", "UpgradeDamage"]}]}]})";

class DataManagerTest : public ::testing::Test, protected TestKit::EconomyFixture {
 protected:
  void SetUp() override {
    // The designer data the game ships with.
    namespace fs = std::filesystem;
    const fs::path from = fs::path(CUBEDRIVE_SOURCE_ASSETS) / "config", to = fs::path(assets) / "config";
    fs::create_directories(to);
    for (const char* name :
         {"CurrencyCoin", "CurrencyTotalCoins", "CurrencyBestScore", "UpgradeFireRate", "UpgradeDamage"})
      fs::copy_file(from / (std::string(name) + ".json"), to / (std::string(name) + ".json"));
  }
  DataManager* Start() {
    context->Load(kScene);
    return Controllers::Data.Get();
  }
  CurrencySO* Coins() { return Controllers::Data->RunCoins(); }
  CurrencySO* Bank() { return Controllers::Data->Bank(); }
  CurrencySO* Best() { return Controllers::Data->Currency()[2]; }
  std::string BankFile() const { return SaveFile("Data.CurrencyDataCurrency.TotalCoins.json"); }
  std::string BestFile() const { return SaveFile("Data.CurrencyDataCurrency.BestScore.json"); }
};
}  // namespace

TEST_F(DataManagerTest, AHandWrittenBankIsTheBankTheGameLoads) {
  TestKit::WriteFile(BankFile(), R"({"Currency.TotalCoins": {"Count": 1000}})");
  LogCapture capture;
  DataManager* data = Start();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bank()->Count(), 1000.0f);
  EXPECT_EQ(Coins()->Count(), 0.0f);
  // Fresh upgrades: start level 1 at the start price.
  ASSERT_EQ(data->Upgrade().size(), 2u);
  EXPECT_EQ(data->Upgrade()[0]->Type(), Data::UpgradeType::ShootFireRate);
  EXPECT_EQ(data->Upgrade()[1]->Type(), Data::UpgradeType::ShootDamage);
  for (const Data::UpgradeSO* u : data->Upgrade()) {
    EXPECT_EQ(u->Level(), 1);
    EXPECT_EQ(u->Price(), u->StartPrice());
    EXPECT_GT(u->StartPrice(), 0.0f);
  }
  EXPECT_EQ(capture.Count(LogLevel::Warning) + capture.Count(LogLevel::Error), 0);
}

TEST_F(DataManagerTest, RunsSettleTheirCoinsIntoTheBankAndTheBest) {
  TestKit::WriteFile(BankFile(), R"({"Currency.TotalCoins": {"Count": 1000}})");
  Start();

  // Lost with nothing earned: the bank is saved as it was, the best is not beaten.
  Events::GameLose();
  EXPECT_EQ(Bank()->Count(), 1000.0f);
  EXPECT_EQ(TestKit::ReadFile(BankFile()).find("1000.0") != std::string::npos, true);
  EXPECT_FALSE(FileSystem::FileExists(BestFile()));

  // Blocks pay into the run counter (saved only every two seconds while it grows).
  Coins()->AddCoins(250, Data::CoinChange::Notify);
  Events::GameExit();
  EXPECT_EQ(Bank()->Count(), 1250.0f);
  EXPECT_EQ(Best()->Count(), 250.0f);
  EXPECT_EQ(Coins()->Count(), 250.0f);  // the claim leaves the counter
  Events::RestartLevel();
  EXPECT_EQ(Coins()->Count(), 0.0f);

  // Equal to the best: the best is not rewritten.
  Coins()->AddCoins(250, Data::CoinChange::Notify);
  int bestUpdates = 0;
  Best()->onUpdate().Subscribe(&bestUpdates, [&](double, double) { ++bestUpdates; });
  Events::GameLose();
  EXPECT_EQ(bestUpdates, 0);
  EXPECT_EQ(Bank()->Count(), 1500.0f);
  Best()->onUpdate().Unsubscribe(&bestUpdates);
  Events::RestartLevel();

  // Two intermediate stages won keep the counter; the last stage claims all
  // three, and only then is the counter cleared.
  Coins()->AddCoins(100, Data::CoinChange::Notify);
  Events::GameWin(false);
  Coins()->AddCoins(200, Data::CoinChange::Notify);
  Events::GameWin(false);
  Coins()->AddCoins(50, Data::CoinChange::Notify);
  Events::NextLevel();
  EXPECT_EQ(Bank()->Count(), 1850.0f);
  EXPECT_EQ(Best()->Count(), 350.0f);
  EXPECT_EQ(Coins()->Count(), 0.0f);

  // All of it survives a restart of the game.
  Restart();
  Start();
  EXPECT_EQ(Bank()->Count(), 1850.0f);
  EXPECT_EQ(Best()->Count(), 350.0f);
  EXPECT_EQ(Coins()->Count(), 0.0f);
}

TEST_F(DataManagerTest, ARunEndedAnyWayIsCreditedExactlyOnce) {
  // How the process ends with 319 coins in the run's counter: the coins are
  // the player's at the next start, once.
  const std::vector<std::pair<const char*, std::function<void()>>> endings = {
      {"the window closed (or SIGTERM, or --seconds)", [&] { context->runtime().SendApplicationQuit(); }},
      {"sent to the background, then killed", [&] { context->runtime().SendApplicationPause(true); }},
      {"killed in play after the counter's last save",
       [&] { context->StepSeconds(DataManager::kRunCounterSaveSeconds + 0.1f); }},
  };
  for (const auto& [ending, end] : endings) {
    SCOPED_TRACE(ending);
    TestKit::RemoveTree(dataDir);
    TestKit::WriteFile(BankFile(), R"({"Currency.TotalCoins": {"Count": 1000}})");
    Restart();
    Start();
    Coins()->AddCoins(319, Data::CoinChange::Notify);
    end();
    for (int start = 0; start < 2; ++start) {
      Restart();
      Start();
      EXPECT_EQ(Bank()->Count(), 1319.0) << "start " << start;
      EXPECT_EQ(Best()->Count(), 319.0);
      EXPECT_EQ(Coins()->Count(), 0.0);
    }
  }
}

TEST_F(DataManagerTest, AKillAtEveryStepOfAClaimOrAPurchaseKeepsItWhole) {
  // A run with 250 coins saved in its counter, then the process killed
  // after 0..4 steps of the claim, or between the claim and the clear (-1):
  // the run is credited once, whichever step the kill came after.
  for (int steps : {0, 1, 2, 3, 4, -1}) {
    SCOPED_TRACE("claim stopped after step " + std::to_string(steps));
    TestKit::RemoveTree(dataDir);
    TestKit::WriteFile(BankFile(), R"({"Currency.TotalCoins": {"Count": 1000}})");
    Restart();
    Start();
    Coins()->AddCoins(250, Data::CoinChange::Save | Data::CoinChange::Notify);
    DataManager::StopNextChangeAfter(steps);
    Events::GameLose();
    for (int start = 0; start < 2; ++start) {
      Restart();
      Start();
      EXPECT_EQ(Coins()->Count(), 0.0);
      EXPECT_EQ(Bank()->Count(), 1250.0);
      EXPECT_EQ(Best()->Count(), 250.0);
      EXPECT_FALSE(FileSystem::FileExists(SaveFile("Data.CoinClaim.json")));
    }
    // Later runs are credited as usual.
    Coins()->AddCoins(30, Data::CoinChange::Notify);
    Events::GameLose();
    EXPECT_EQ(Bank()->Count(), 1280.0);
    Restart();
    Start();
    EXPECT_EQ(Bank()->Count(), 1280.0);
  }
  // An upgrade bought for 250 of 1000 coins, killed after 0..3 steps or
  // after the whole purchase: either nothing of it happened or all of it.
  for (int steps : {0, 1, 2, 3, -1}) {
    SCOPED_TRACE("purchase stopped after step " + std::to_string(steps));
    TestKit::RemoveTree(dataDir);
    TestKit::WriteFile(BankFile(), R"({"Currency.TotalCoins": {"Count": 1000}})");
    Restart();
    Start();
    Data::UpgradeSO* fireRate = Controllers::Data->FireRateUpgrade();
    const float price = fireRate->Price(), nextPrice = fireRate->AfterAddLevel(1).Price;
    DataManager::StopNextChangeAfter(steps);
    EXPECT_EQ(Controllers::Data->BuyUpgrade(*fireRate, *Bank()), steps != 0);
    for (int start = 0; start < 2; ++start) {
      Restart();
      Start();
      fireRate = Controllers::Data->FireRateUpgrade();
      if (steps == 0) {
        EXPECT_EQ(fireRate->Level(), 1);
        EXPECT_EQ(Bank()->Count(), 1000.0);
      } else {
        EXPECT_EQ(fireRate->Level(), 2);
        EXPECT_EQ(fireRate->Price(), nextPrice);
        EXPECT_EQ(Bank()->Count(), 1000.0 - price);
      }
      EXPECT_FALSE(FileSystem::FileExists(SaveFile("Data.CoinClaim.json")));
    }
  }
}

TEST_F(DataManagerTest, AJournalThatCannotBeRemovedIsAppliedOnce) {
  TestKit::WriteFile(BankFile(), R"({"Currency.TotalCoins": {"Count": 1000}})");
  Start();
  FileSystem::SimulateDeleteFailure(true);
  Coins()->AddCoins(40, Data::CoinChange::Notify);
  Events::GameLose();
  const std::string journal = SaveFile("Data.CoinClaim.json");
  ASSERT_TRUE(FileSystem::FileExists(journal));
  const std::string claim = TestKit::ReadFile(journal);
  Restart();
  Start();
  EXPECT_EQ(Bank()->Count(), 1040.0);
  // Bought since; the claim's journal is still there at the next starts.
  ASSERT_TRUE(Controllers::Data->BuyUpgrade(*Controllers::Data->DamageUpgrade(), *Bank()));
  const double afterPurchase = Bank()->Count();
  EXPECT_LT(afterPurchase, 1040.0);
  for (const std::string& left : {TestKit::ReadFile(journal), claim}) {
    TestKit::WriteFile(journal, left);
    Restart();
    Start();
    EXPECT_EQ(Bank()->Count(), afterPurchase);
    EXPECT_EQ(Controllers::Data->DamageUpgrade()->Level(), 2);
  }
  FileSystem::SimulateDeleteFailure(false);
}

TEST_F(DataManagerTest, AJournalOfAnEarlierBuildIsAppliedOnce) {
  // Journals had no number before: such a claim, left by a kill after its
  // journal, still credits the run, once, even if it stays behind.
  TestKit::WriteFile(BankFile(), R"({"Currency.TotalCoins": {"Count": 1000}})");
  TestKit::WriteFile(SaveFile("Data.CurrencyDataCurrency.Coin.json"), R"({"Currency.Coin": {"Count": 40}})");
  const std::string journal = SaveFile("Data.CoinClaim.json");
  TestKit::WriteFile(journal, R"({"Claim": {"Bank": 1040, "Best": 40, "Claimed": 40}})");
  FileSystem::SimulateDeleteFailure(true);
  Restart();
  Start();
  EXPECT_EQ(Bank()->Count(), 1040.0);
  EXPECT_EQ(Best()->Count(), 40.0);
  EXPECT_EQ(Coins()->Count(), 0.0);
  Bank()->AddCoins(-500, Data::CoinChange::Save | Data::CoinChange::Notify);  // spent since
  ASSERT_TRUE(FileSystem::FileExists(journal));
  Restart();
  Start();
  EXPECT_EQ(Bank()->Count(), 540.0);
  FileSystem::SimulateDeleteFailure(false);
}

TEST_F(DataManagerTest, ADamagedJournalIsKeptAsideAndAppliedInNoPart) {
  // The run's 40 coins already claimed, the bank at 1250.
  const std::string journal = SaveFile("Data.CoinClaim.json");
  struct Case {
    const char* what;
    const char* text;  // null: a folder where the journal goes
  } cases[] = {
      {"a claim without its bank", R"({"Claim": {"Best": 300, "Claimed": 40}})"},
      {"a claim of a negative bank", R"({"Claim": {"Bank": -5, "Best": 300, "Claimed": 40}})"},
      {"a value of the wrong type", R"({"Claim": {"Bank": "lots", "Best": 300, "Claimed": 40}})"},
      {"cut off", R"({"Claim": {"Bank": 12)"},
      {"neither a claim nor a purchase", R"({"Refund": {"Bank": 9000}})"},
      {"a purchase without its level",
       R"({"Purchase": {"Upgrade": "ShootDamage", "Price": 300, "Currency": "TotalCoins", "Count": 0}})"},
      {"a purchase of no upgrade",
       R"({"Purchase": {"Upgrade": 7, "Level": 9, "Price": 300, "Currency": "TotalCoins", "Count": 0}})"},
      {"unreadable", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestKit::RemoveTree(dataDir);
    TestKit::WriteFile(BankFile(), R"({"Currency.TotalCoins": {"Count": 1250}})");
    TestKit::WriteFile(SaveFile("Data.CurrencyDataCurrency.Coin.json"),
                       R"({"Currency.Coin": {"Count": 40}, "Currency.Coin.Claimed": {"Count": 40}})");
    if (c.text) TestKit::WriteFile(journal, c.text);
    else std::filesystem::create_directories(journal + "/inside");
    LogCapture capture;
    Restart();
    Start();
    EXPECT_EQ(Bank()->Count(), 1250.0);
    EXPECT_EQ(Controllers::Data->DamageUpgrade()->Level(), 1);
    EXPECT_TRUE(std::filesystem::exists(journal + ".bad"));
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Data.CoinClaim.json"));
    Restart();
    Start();
    EXPECT_EQ(Bank()->Count(), 1250.0);
  }
}

TEST_F(DataManagerTest, AClaimedRunIsNotCreditedAgainByASecondClaim) {
  Start();
  Coins()->AddCoins(40, Data::CoinChange::Notify);
  Events::GameLose();
  Events::GameExit();  // the same run, settled twice
  EXPECT_EQ(Bank()->Count(), 40.0f);
  Coins()->AddCoins(10, Data::CoinChange::Notify);  // more of the same run: only that part is new
  Events::GameExit();
  EXPECT_EQ(Bank()->Count(), 50.0f);
  EXPECT_EQ(Best()->Count(), 50.0f);
}

TEST_F(DataManagerTest, ListensOnlyWhileEnabledAndOnce) {
  Start();
  GameObject* go = context->scene().Find("Data");
  ASSERT_NE(go, nullptr);
  go->SetActive(false);
  Coins()->AddCoins(10, Data::CoinChange::Quiet);
  Events::GameLose();
  EXPECT_EQ(Bank()->Count(), 0.0f);
  go->SetActive(true);
  Events::GameLose();
  EXPECT_EQ(Bank()->Count(), 10.0f);  // claimed once, not twice
}

TEST_F(DataManagerTest, AMissingCurrencyIsReportedNotCrashed) {
  LogCapture capture;
  context->Load(R"({"objects": [{"name": "Data", "components": [{"type": "DataManager",
      "_currencySOs": ["CurrencyCoin", "CurrencyTotalCoins"], "_upgradeSOs": ["UpgradeDamage", "UpgradeFireRate"]}]}]})");
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "_upgradeSOs must start with the ShootFireRate upgrade"));
  EXPECT_FALSE(capture.Contains(LogLevel::Error, "_currencySOs must"));
  capture.Clear();
  Events::GameLose();
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "no BestScore currency"));
  EXPECT_EQ(Controllers::Data->Bank()->Count(), 0.0f);
}

TEST_F(DataManagerTest, GenericRecordsLiveUnderKeyOneInTheirTypesFile) {
  DataManager* data = Start();
  Data::UpgradeData record;
  record.Level = 7;
  EXPECT_EQ(data->LoadData(record).Level, 7);  // nothing stored: the argument itself
  record.Price = 12.5f;
  data->SaveData(record);
  EXPECT_NE(TestKit::ReadFile(SaveFile("Data.UpgradeData1.json")).find("\"1\": {"), std::string::npos);
  EXPECT_EQ(data->LoadData(Data::UpgradeData{}).Price, 12.5f);
}
