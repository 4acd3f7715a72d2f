// The testers' debug options through the debug options panel, as the
// overlay drives them: the rows by category, the switches, and the coin
// actions on the game's own bank (saved at once, exact past a float's reach).
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "core/Controllers.h"
#include "data/CurrencySO.h"
#include "data/DataManager.h"
#include "data/EconomyFixture.h"
#include "engine/debug/DebugPanel.h"
#include "ui/DebugOptions.h"

using Engine::DebugPanel;

namespace {

class DebugOptionsTest : public ::testing::Test, protected TestKit::EconomyFixture {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(CUBEDRIVE_SOURCE_ASSETS) / "config", to = fs::path(assets) / "config";
    fs::create_directories(to);
    for (const char* name : {"CurrencyCoin", "CurrencyTotalCoins"})
      fs::copy_file(from / (std::string(name) + ".json"), to / (std::string(name) + ".json"));
    DebugPanel::ResetForTests();
    DebugOptions::Current().ResetForTests();
    DebugOptions::Current().Register();
  }
  void TearDown() override {
    DebugPanel::ResetForTests();
    DebugOptions::Current().ResetForTests();
  }
  Data::CurrencySO* StartBank() {
    context->Load(R"({"objects": [{"name": "Data", "components": [{"type": "DataManager",
        "_currencySOs": ["CurrencyCoin", "CurrencyTotalCoins"]}]}]})");
    return BaseCore::Controllers::Data->Bank();
  }
};

TEST_F(DebugOptionsTest, PanelListsTheOptionsByCategoryAndOpensOnlyWhenEnabled) {
  std::vector<std::pair<std::string, std::vector<std::string>>> seen;
  for (const DebugPanel::Category& c : DebugPanel::Categories()) {
    seen.push_back({c.name, {}});
    for (const DebugPanel::Entry* e : c.entries) seen.back().second.push_back(e->name);
  }
  using Rows = std::vector<std::string>;
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, Rows>>{
                      {"Tank", Rows{"RotateBase"}},
                      {"VFX", Rows{"ShowCubeDamageVFX", "ShowCubeDieVFX", "ShowShootVFX"}},
                      {"Levels", Rows{"NextLevel", "PreviousLevel"}},
                      {"Coins", Rows{"GetCoins_1K", "GetCoins_1M", "GetCoins_1B"}},
                      {"Data", Rows{"ReloadData"}}}));

  // Every switch starts on; the panel flips it in the one options object.
  for (const char* name : {"RotateBase", "ShowCubeDamageVFX", "ShowCubeDieVFX", "ShowShootVFX"}) {
    ASSERT_TRUE(DebugPanel::Find(name) && DebugPanel::Find(name)->IsSwitch()) << name;
    EXPECT_TRUE(DebugPanel::Find(name)->get()) << name;
  }
  EXPECT_TRUE(DebugPanel::SetSwitch("ShowShootVFX", false));
  EXPECT_FALSE(DebugOptions::Current().ShowShootVFX());
  EXPECT_TRUE(DebugOptions::Current().ShowCubeDieVFX());
  EXPECT_FALSE(DebugPanel::SetSwitch("GetCoins_1K", true));  // an action is no switch
  EXPECT_FALSE(DebugPanel::Press("NoSuchAction"));

  DebugPanel::SetEnabled(false);  // a release build without --debug-options
  DebugPanel::Open();
  EXPECT_FALSE(DebugPanel::IsOpen());
  DebugPanel::SetEnabled(true);
  DebugPanel::Toggle();
  EXPECT_TRUE(DebugPanel::IsOpen());
  DebugPanel::SetEnabled(false);  // switching them off closes the panel
  EXPECT_FALSE(DebugPanel::IsOpen());
}

TEST_F(DebugOptionsTest, GetCoins1BAddsEachTimeSavesAtOnceAndLoadsBackExactly) {
  Data::CurrencySO* bank = StartBank();
  // A bank past 2^24 coins, where a float no longer holds every whole number.
  bank->SetCoins(16777217, Data::CoinChange::Quiet);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(DebugPanel::Press("GetCoins_1B"));
    EXPECT_EQ(bank->Count(), 16777217.0 + i * 1e9) << "press " << i;
  }
  ASSERT_TRUE(DebugPanel::Press("GetCoins_1K"));
  ASSERT_TRUE(DebugPanel::Press("GetCoins_1M"));
  const double saved = 16777217.0 + 3e9 + 1e3 + 1e6;
  EXPECT_EQ(bank->Count(), saved);
  // A single coin still counts at that size.
  bank->AddCoins(1, Data::CoinChange::Save);
  EXPECT_EQ(bank->Count(), saved + 1);

  Restart();  // saved at once: a restart finds the same number
  EXPECT_EQ(StartBank()->Count(), saved + 1);
}

TEST_F(DebugOptionsTest, ChangeNotificationsReachTheirSubscribersFromAnyThread) {
  DebugOptions& options = DebugOptions::Current();
  std::vector<std::string> heard;
  const uint64_t a =
      options.AddPropertyChanged([&](DebugOptions*, const std::string& name) { heard.push_back("a:" + name); });
  const uint64_t b = options.AddInterfacePropertyChanged(
      [&](DebugOptions* sender, const DebugOptions::PropertyChangedEventArgs& args) {
        EXPECT_EQ(sender, &options);
        heard.push_back("b:" + args.PropertyName);
      });
  // Other threads subscribing and leaving at the same time lose nothing.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
        options.RemovePropertyChanged(options.AddPropertyChanged([](DebugOptions*, const std::string&) {}));
    });
  for (std::thread& t : threads) t.join();
  // The setters raise nothing; the explicit notification raises both forms in order.
  options.SetRotateBase(false);
  EXPECT_TRUE(heard.empty());
  options.OnPropertyChanged("RotateBase");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:RotateBase", "b:RotateBase"}));
  options.RemovePropertyChanged(a);
  options.RemoveInterfacePropertyChanged(b);
  options.OnPropertyChanged("RotateBase");
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
