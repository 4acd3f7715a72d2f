// The preferences store: round trip, atomic replacement, damaged files.
#include <gtest/gtest.h>

#include "TestContext.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/Prefs.h"

using namespace Engine;

namespace {
class PrefsTest : public ::testing::Test {
 protected:
  std::string dir = TestKit::MakeTempDir();
  void SetUp() override {
    FileSystem::SetPersistentDataPath(dir);
    Prefs::Load();
  }
  void TearDown() override { TestKit::RemoveTree(dir); }
  std::string file() const { return dir + "/prefs.json"; }
};
}  // namespace

TEST_F(PrefsTest, RoundTripThroughTheFile) {
  Prefs::SetInt("Music", 0);
  Prefs::SetString("version", "1.2.0");
  Prefs::SetInt("PlayerLevel", 7);
  ASSERT_TRUE(Prefs::Save());
  Prefs::Load();
  EXPECT_EQ(Prefs::GetInt("Music", 1), 0);
  EXPECT_EQ(Prefs::GetString("version"), "1.2.0");
  EXPECT_EQ(Prefs::GetInt("PlayerLevel"), 7);
  EXPECT_EQ(Prefs::GetInt("Absent", 42), 42);
  // A key of the other type reads as absent.
  EXPECT_EQ(Prefs::GetInt("version", -1), -1);
  Prefs::DeleteKey("Music");
  EXPECT_FALSE(Prefs::HasKey("Music"));
  Prefs::DeleteAll();
  ASSERT_TRUE(Prefs::Save());
  Prefs::Load();
  EXPECT_FALSE(Prefs::HasKey("PlayerLevel"));
}

TEST_F(PrefsTest, AnInterruptedWriteLeavesTheOldFile) {
  Prefs::SetInt("PlayerLevel", 3);
  ASSERT_TRUE(Prefs::Save());
  std::string before = TestKit::ReadFile(file());
  Prefs::SetInt("PlayerLevel", 4);
  FileSystem::SimulateCrashBeforeRename(true);
  {
    LogCapture capture;
    EXPECT_FALSE(Prefs::Save());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  }
  EXPECT_EQ(TestKit::ReadFile(file()), before);
  Prefs::Load();
  EXPECT_EQ(Prefs::GetInt("PlayerLevel"), 3);
}

TEST_F(PrefsTest, DamagedFilesAreKeptAsideAndTheStoreStartsEmpty) {
  const char* damaged[] = {
      "{\"Music\": 1, \"Sounds\": ",  // cut off
      "[1, 2, 3]",                    // not an object
      "{\"Music\": 1.5}",             // neither integer nor string
      "",                             // empty
  };
  for (const char* text : damaged) {
    TestKit::WriteFile(file(), text);
    LogCapture capture;
    Prefs::Load();
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << text;
    EXPECT_TRUE(capture.Contains("prefs.json.bad")) << text;
    EXPECT_FALSE(Prefs::HasKey("Music")) << text;
    EXPECT_EQ(TestKit::ReadFile(file() + ".bad"), text);
    EXPECT_FALSE(FileSystem::FileExists(file()));
    // The game goes on and writes a fresh store.
    Prefs::SetInt("Music", 1);
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(TestKit::ReadFile(file() + ".bad"), text);
  }
}
