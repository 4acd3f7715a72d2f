// The object saver: file and preferences names, the store's operations and
// their failures.
#include <gtest/gtest.h>

#include "TestContext.h"
#include "data/CurrencyData.h"
#include "data/ObjectSaver.h"
#include "data/UpgradeData.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

using namespace Engine;
using Data::CurrencyData;
using Data::ObjectSaver;
using Data::UpgradeData;
using SaveType = ObjectSaver::SaveType;

namespace {
// Checks the object saver against real files in a temporary directory and against the preferences
// store. The fixture sets the persistent data path first and then loads the preferences, so each
// test starts in a directory of its own. The tests save, load and delete a small upgrade record,
// then compare both the returned objects and the exact stored text. The failure tests also count
// the log lines, since a failure has to be reported once and must change neither the object in
// memory nor the file.
class ObjectSaverTest : public ::testing::Test {
 protected:
  std::string dir = TestKit::MakeTempDir();
  void SetUp() override {
    FileSystem::SetPersistentDataPath(dir);
    Prefs::Load();
  }
  // The preferences are reached through static calls and can outlive the fixture, so they are
  // emptied here as well as the directory.
  void TearDown() override {
    Prefs::DeleteAll();
    TestKit::RemoveTree(dir);
  }
  // Count keeps its default, which the JSON test expects to be stored as 0.0.
  static UpgradeData Bought() {
    UpgradeData d;
    d.Level = 3;
    d.Price = 155.1f;
    return d;
  }
};
}  // namespace

TEST_F(ObjectSaverTest, FileNamesJoinTypeAndIdentifierWithNothingBetween) {
  EXPECT_EQ(ObjectSaver::GetSavingPathDirectory(), dir + "/data/");
  EXPECT_EQ(ObjectSaver::GetSavingPathFile<CurrencyData>("Currency.Coin"),
            dir + "/data/Data.CurrencyDataCurrency.Coin.json");
  EXPECT_EQ(ObjectSaver::GetSavingPathFile<UpgradeData>("Upgrade.ShootDamage"),
            dir + "/data/Data.UpgradeDataUpgrade.ShootDamage.json");
  EXPECT_EQ(ObjectSaver::GetSavingPathFile<CurrencyData>("1"), dir + "/data/Data.CurrencyData1.json");
  // A save directory deleted while the game runs comes back with the next path.
  TestKit::RemoveTree(dir + "/data");
  // The result is dropped on purpose: asking for the path is what brings the directory back.
  ObjectSaver::GetSavingPathFile<CurrencyData>("Currency.Coin");
  EXPECT_TRUE(FileSystem::DirectoryExists(dir + "/data"));
}

TEST_F(ObjectSaverTest, StoreRoundTripsInBothPlaces) {
  for (SaveType type : {SaveType::JSON, SaveType::Preferences}) {
    // Prints the enum's number with a failure, which tells the two passes apart.
    SCOPED_TRACE(static_cast<int>(type));
    // Made anew in each pass, so the count at the end covers this storage place alone.
    LogCapture capture;
    EXPECT_FALSE(ObjectSaver::ObjectExist<UpgradeData>(type, "Upgrade.ShootDamage"));
    ASSERT_TRUE(ObjectSaver::SaveObject(Bought(), type, "Upgrade.ShootDamage"));
    EXPECT_TRUE(ObjectSaver::ObjectExist<UpgradeData>(type, "Upgrade.ShootDamage"));
    EXPECT_FALSE(ObjectSaver::ObjectExist<CurrencyData>(type, "Upgrade.ShootDamage"));  // the type is part of the name

    UpgradeData loaded;
    ASSERT_TRUE(ObjectSaver::LoadObject(loaded, type, "Upgrade.ShootDamage"));
    EXPECT_EQ(loaded.Level, 3);
    // Exact equality is intended: the stored decimal text must read back as the very same float.
    EXPECT_EQ(loaded.Price, 155.1f);

    EXPECT_TRUE(ObjectSaver::DeleteObject<UpgradeData>(type, "Upgrade.ShootDamage"));
    EXPECT_FALSE(ObjectSaver::ObjectExist<UpgradeData>(type, "Upgrade.ShootDamage"));
    // Deleting what is already gone returns false but is no error: the check below still expects
    // an empty log.
    EXPECT_FALSE(ObjectSaver::DeleteObject<UpgradeData>(type, "Upgrade.ShootDamage"));
    EXPECT_EQ(capture.Lines().size(), 0u);
  }
}

TEST_F(ObjectSaverTest, JsonFormHasBaseFieldsFirst) {
  ASSERT_TRUE(ObjectSaver::SaveObject(Bought(), SaveType::JSON, "Upgrade.ShootDamage"));
  // Price must be written as a float's short form. Widened to double, 155.1f would print as about
  // 155.1000061.
  EXPECT_EQ(TestKit::ReadFile(dir + "/data/Data.UpgradeDataUpgrade.ShootDamage.json"),
            R"({"Count":0.0,"Level":3,"Price":155.1})");
  ASSERT_TRUE(ObjectSaver::SaveObject(Bought(), SaveType::Preferences, "Upgrade.ShootDamage"));
  EXPECT_EQ(Prefs::GetString("Data.UpgradeDataUpgrade.ShootDamage"), R"({"Count":0.0,"Level":3,"Price":155.1})");
}

TEST_F(ObjectSaverTest, InitObjectCreatesThenLoads) {
  UpgradeData first = Bought();
  // Nothing is stored under this name yet, so the call writes the values that first holds.
  ObjectSaver::InitObject(first, SaveType::JSON, "Upgrade.ShootFireRate");
  EXPECT_TRUE(ObjectSaver::ObjectExist<UpgradeData>(SaveType::JSON, "Upgrade.ShootFireRate"));
  UpgradeData second;  // other values in memory: the stored ones win
  ObjectSaver::InitObject(second, SaveType::JSON, "Upgrade.ShootFireRate");
  EXPECT_EQ(second.Level, 3);
  EXPECT_EQ(second.Price, 155.1f);
}

TEST_F(ObjectSaverTest, OnModifyValueWritesOnlyAChange) {
  const std::string file = dir + "/data/Data.CurrencyDataCurrency.Coin.json";
  CurrencyData coins;
  coins.Count = 5;
  // The field already holds 5, so nothing is written and the file does not even come into being.
  ObjectSaver::OnModifyValue(coins, coins.Count, 5.0, SaveType::JSON, "Currency.Coin");
  EXPECT_FALSE(FileSystem::FileExists(file));
  // A real change, 5 to 8, updates the field in the object and saves the whole object in the same
  // call.
  ObjectSaver::OnModifyValue(coins, coins.Count, 8.0, SaveType::JSON, "Currency.Coin");
  EXPECT_EQ(coins.Count, 8.0);
  EXPECT_EQ(TestKit::ReadFile(file), R"({"Count":8.0})");
}

TEST_F(ObjectSaverTest, FailuresLogOneErrorAndLeaveEverythingAsItWas) {
  const std::string file = dir + "/data/Data.UpgradeDataUpgrade.ShootDamage.json";
  UpgradeData kept = Bought();
  struct Case {
    const char* what;
    const char* fileText;  // null: no file
  };
  // The missing file comes last, after two cases that leave a file behind, so the loop has to
  // delete it.
  const Case cases[] = {
      {"malformed", R"({"Count": 0, "Level": )"},
      {"wrong type", R"({"Level": "three"})"},
      {"missing file", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fileText) TestKit::WriteFile(file, c.fileText);
    else FileSystem::Delete(file);
    LogCapture capture;
    // Starts from known values, so a load that fills some fields before it fails would show in the
    // checks below.
    UpgradeData object = kept;
    EXPECT_FALSE(ObjectSaver::LoadObject(object, SaveType::JSON, "Upgrade.ShootDamage"));
    EXPECT_EQ(object.Level, 3);
    EXPECT_EQ(object.Price, 155.1f);
    ASSERT_EQ(capture.Lines().size(), 1u);
    // The text begins with "Error: " but the line is logged at warning level; both are checked.
    EXPECT_EQ(capture.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(capture.Lines()[0].text.rfind("Error: ", 0), 0u) << capture.Lines()[0].text;
    if (c.fileText) {
      // A file that cannot be read is left as it is, neither deleted nor replaced by defaults.
      EXPECT_EQ(TestKit::ReadFile(file), c.fileText);
    }
  }

  // A write that dies before the rename keeps the old file.
  ASSERT_TRUE(ObjectSaver::SaveObject(kept, SaveType::JSON, "Upgrade.ShootDamage"));
  const std::string before = TestKit::ReadFile(file);
  UpgradeData changed = kept;
  // A different level makes the new text differ from the old, so a replaced file could not pass
  // the last check.
  changed.Level = 9;
  // Switched on only after the good save above, which has to reach the disk.
  FileSystem::SimulateCrashBeforeRename(true);
  LogCapture capture;
  EXPECT_FALSE(ObjectSaver::SaveObject(changed, SaveType::JSON, "Upgrade.ShootDamage"));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(capture.Contains("Error: "));
  EXPECT_EQ(TestKit::ReadFile(file), before);
}
