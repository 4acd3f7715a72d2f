// Currency assets: keys and files, change notification, saving and loading.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "EconomyFixture.h"
#include "data/CurrencySO.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"

using namespace Engine;
using Data::CurrencySO;

namespace {
class CurrencyTest : public ::testing::Test, protected TestKit::EconomyFixture {
 protected:
  // Only the asset files are written here; each test loads what it needs. "_type" is accepted both
  // as a name and as a number, as Best shows with 2.
  void SetUp() override {
    WriteConfig("Run", R"({"type": "CurrencySO", "_type": "Coin"})");
    WriteConfig("Bank", R"({"type": "CurrencySO", "_type": "TotalCoins", "_startCount": 40})");
    WriteConfig("Big", R"({"type": "CurrencySO", "_type": "BigCoin"})");
    WriteConfig("Best", R"({"type": "CurrencySO", "_type": 2})");
  }
  static CurrencySO* Load(const char* name) {
    CurrencySO* c = Assets::GetConfig<CurrencySO>(name);
    c->Initialize();
    return c;
  }
  // Records every onUpdate of a currency.
  struct Listener {
    // Pairs of the count before and after, in the order the notifications arrived.
    std::vector<std::pair<double, double>> calls;
    void OnUpdate(double from, double to) { calls.emplace_back(from, to); }
  };
};
}  // namespace

TEST_F(CurrencyTest, KeysAndFilesNameTheTypeAndValueOneIsTotalCoins) {
  const std::pair<const char*, const char*> cases[] = {
      {"Run", "Currency.Coin"},
      {"Bank", "Currency.TotalCoins"},
      {"Big", "Currency.TotalCoins"},  // BigCoin is the bank under its second name
      {"Best", "Currency.BestScore"},
  };
  for (const auto& [asset, key] : cases) {
    CurrencySO* c = Load(asset);
    EXPECT_EQ(c->GetKey(), key) << asset;
    // The file name is the record type followed by the key, so Run is saved in
    // Data.CurrencyDataCurrency.Coin.json. Bank and Big share one key and therefore one file.
    c->SaveData();
    EXPECT_TRUE(FileSystem::FileExists(SaveFile(std::string("Data.CurrencyData") + key + ".json"))) << asset;
  }
}

TEST_F(CurrencyTest, ChangesNotifyAndSaveOnlyWhenAsked) {
  CurrencySO* bank = Load("Bank");
  EXPECT_EQ(bank->Count(), 40.0f);  // fresh install: the start count
  Listener listener;
  bank->onUpdate().Subscribe(&listener, &Listener::OnUpdate);

  bank->AddCoins(10, Data::CoinChange::Quiet);  // silent, not saved
  EXPECT_EQ(bank->Count(), 50.0f);
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_FALSE(FileSystem::FileExists(SaveFile("Data.CurrencyDataCurrency.TotalCoins.json")));

  // 50 - 20 = 30, so the listener gets {50, 30}, and the next line adds {30, 30}. The quiet change
  // before them left no entry.
  bank->AddCoins(-20, Data::CoinChange::Notify);  // spending is a negative amount
  bank->SetCoins(30, Data::CoinChange::Notify);   // the same value still notifies
  EXPECT_EQ(listener.calls, (std::vector<std::pair<double, double>>{{50, 30}, {30, 30}}));

  bank->AddCoins(5, Data::CoinChange::Save);
  // The whole text is compared, so a change in layout, key or number format fails here as well as
  // a wrong count.
  EXPECT_EQ(TestKit::ReadFile(SaveFile("Data.CurrencyDataCurrency.TotalCoins.json")),
            "{\n  \"Currency.TotalCoins\": {\n    \"Count\": 35.0\n  }\n}\n");
  // The listener is a local object, so it is detached before the restart and before it goes out of
  // scope.
  bank->onUpdate().Unsubscribe(&listener, &Listener::OnUpdate);

  Restart();
  // The saved 35 wins over the start count of 40, which applies only when there is no usable save.
  EXPECT_EQ(Load("Bank")->Count(), 35.0f);
}

TEST_F(CurrencyTest, TamperedOrDamagedFilesGiveTheStartCount) {
  const char* files[] = {
      R"({"Currency.TotalCoins": {"Count": -1000}})",
      R"({"Currency.TotalCoins": {"Count": "1000"}})",
      R"({"Currency.TotalCoins": {"Count": 10)",
  };
  // The three texts are a negative count, a count stored as a string and a file cut off midway.
  for (const char* text : files) {
    const std::string file = SaveFile("Data.CurrencyDataCurrency.TotalCoins.json");
    TestKit::WriteFile(file, text);
    // The restart comes after the write so that the next load reads the damaged file instead of a
    // count already in memory.
    Restart();
    LogCapture capture;
    EXPECT_EQ(Load("Bank")->Count(), 40.0f) << text;
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << text;
    // back() on an empty list is undefined, so the test must stop here if no copy was kept.
    ASSERT_FALSE(FileSystem::KeptCopies(file).empty());
    // The damaged text is preserved unchanged. The last copy is the one compared because earlier
    // rounds may have left theirs.
    EXPECT_EQ(TestKit::ReadFile(FileSystem::KeptCopies(file).back()), text);
  }
}

TEST_F(CurrencyTest, UnknownTypeNumberIsRejectedAtLoad) {
  WriteConfig("Odd", R"({"type": "CurrencySO", "_type": 7})");
  try {
    // The asset is fetched directly, without Load, to show that the error comes from reading the
    // config and not from Initialize.
    Assets::GetConfig<CurrencySO>("Odd");
    FAIL() << "loaded";
  } catch (const DataError& e) {
    // The message has to name both the file and the field, so that whoever edits the config can
    // find the bad value.
    EXPECT_NE(std::string(e.what()).find("Odd.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("_type"), std::string::npos) << e.what();
  }
}
