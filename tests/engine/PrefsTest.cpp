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
  // A key of the other type is a damaged value: the default, with a warning.
  {
    LogCapture capture;
    EXPECT_EQ(Prefs::GetInt("version", -1), -1);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  }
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
  const std::string damaged[] = {
      "{\"Music\": 1, \"Sounds\": ",  // cut off
      "[1, 2, 3]",                    // not an object
      "{\"Music\": 1.5}",             // neither integer nor string
      "",                             // empty
      "{\"Music\": 1, \"Deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
      "{\"Music\": 1, \"Big\": \"" + std::string(2 << 20, 'x') + "\"}",  // over the size limit
  };
  for (const std::string& text : damaged) {
    TestKit::WriteFile(file(), text);
    LogCapture capture;
    Prefs::Load();
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << text;
    EXPECT_TRUE(capture.Contains("prefs.json.bad")) << text;
    EXPECT_FALSE(Prefs::HasKey("Music")) << text;
    // Every damaged file gets a copy of its own.
    ASSERT_FALSE(FileSystem::KeptCopies(file()).empty());
    const std::string kept = FileSystem::KeptCopies(file()).back();
    EXPECT_EQ(TestKit::ReadFile(kept), text);
    EXPECT_FALSE(FileSystem::FileExists(file()));
    // The game goes on and writes a fresh store.
    Prefs::SetInt("Music", 1);
    EXPECT_TRUE(Prefs::Save());
    EXPECT_EQ(TestKit::ReadFile(kept), text);
  }
}

TEST_F(PrefsTest, AValueOfTheWrongKindIsDamagedAndKeptInACopy) {
  // Read as an integer but stored as a string; an integer beyond 32 bits.
  const std::string text = R"({"PlayerLevel": "4", "Wide": 4294967297, "Music": 0})";
  TestKit::WriteFile(file(), text);
  LogCapture capture;
  Prefs::Load();
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);  // the wide integer, at load
  EXPECT_TRUE(capture.Contains("beyond 32 bits"));
  EXPECT_FALSE(Prefs::HasKey("Wide"));
  EXPECT_EQ(Prefs::GetInt("PlayerLevel", 0), 0);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
  EXPECT_EQ(Prefs::GetInt("PlayerLevel", 0), 0);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 2);  // once per value, not per read
  EXPECT_EQ(Prefs::GetInt("Music", 1), 0);         // the rest is good
  // The original bytes are in a kept copy; the store goes on without them.
  ASSERT_FALSE(FileSystem::KeptCopies(file()).empty());
  EXPECT_EQ(TestKit::ReadFile(FileSystem::KeptCopies(file()).front()), text);
  ASSERT_TRUE(Prefs::Save());
  Prefs::Load();
  EXPECT_FALSE(Prefs::HasKey("PlayerLevel"));
  EXPECT_EQ(Prefs::GetInt("Music", 1), 0);
}
