// Save files: round trips, the document layout, absent and damaged files,
// interrupted writes.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>

#include "TestContext.h"
#include "engine/AllocCounter.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/SaveFile.h"

using namespace Engine;

namespace {
// A base declared after its derived fields alphabetically, to see that the
// written order is declaration order with the base first.
struct Stock {
  float Zeta = 0;
  static void Reflect(ClassBuilder<Stock>& b) { b.Field("Zeta", &Stock::Zeta); }
};
struct Crate : Stock {
  int Beta = 0;
  float Alpha = 0;
  std::string Label;
  static void Reflect(ClassBuilder<Crate>& b) {
    b.Base<Stock>().Field("Beta", &Crate::Beta).Field("Alpha", &Crate::Alpha).Field("Label", &Crate::Label);
  }
  bool ValidateLoaded(std::string& problem) const {
    if (std::isfinite(Zeta) && Zeta >= 0) return true;
    problem = "Zeta is " + std::to_string(Zeta);
    return false;
  }
};

struct Tally {
  double Count = 0;
  static void Reflect(ClassBuilder<Tally>& b) { b.Field("Count", &Tally::Count); }
};

class SaveFileTest : public ::testing::Test {
 protected:
  std::string dir = TestKit::MakeTempDir();
  std::string file = dir + "/data/Store.json";
  void TearDown() override { TestKit::RemoveTree(dir); }
};
}  // namespace

TEST_F(SaveFileTest, RoundTripKeepsOtherKeysAndDeclarationOrder) {
  Crate a;
  a.Zeta = 155.1f;
  a.Beta = 3;
  a.Alpha = -2.5f;
  a.Label = "first";
  ASSERT_TRUE(SaveFile::Save("Crate.A", a, file));
  ASSERT_TRUE(SaveFile::Save("Count", 7, file));
  Crate b;
  b.Label = "second";
  ASSERT_TRUE(SaveFile::Save("Crate.B", b, file));
  a.Beta = 4;
  ASSERT_TRUE(SaveFile::Save("Crate.A", a, file));  // update in place

  Crate loaded = SaveFile::Load("Crate.A", file, Crate{});
  EXPECT_EQ(loaded.Zeta, 155.1f);
  EXPECT_EQ(loaded.Beta, 4);
  EXPECT_EQ(loaded.Alpha, -2.5f);
  EXPECT_EQ(loaded.Label, "first");
  EXPECT_EQ(SaveFile::Load("Crate.B", file, Crate{}).Label, "second");
  EXPECT_EQ(SaveFile::Load("Count", file, 0), 7);
  EXPECT_TRUE(SaveFile::HasKey("Count", file));

  // Keys keep the order they were first written in; members are in
  // declaration order, base first; floats in their short form.
  std::string text = TestKit::ReadFile(file);
  EXPECT_LT(text.find("\"Crate.A\""), text.find("\"Count\""));
  EXPECT_LT(text.find("\"Count\""), text.find("\"Crate.B\""));
  EXPECT_NE(text.find("\"Zeta\": 155.1,\n"), std::string::npos) << text;
  EXPECT_LT(text.find("\"Zeta\""), text.find("\"Beta\""));
  EXPECT_LT(text.find("\"Beta\""), text.find("\"Alpha\""));
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/data"))
    EXPECT_EQ(entry.path().extension(), ".json") << "a temporary file is left: " << entry.path();
}

TEST_F(SaveFileTest, AbsentFileOrKeyGivesTheDefaultSilently) {
  Crate fallback;
  fallback.Beta = 9;
  LogCapture capture;
  EXPECT_EQ(SaveFile::Load("Crate.A", file, fallback).Beta, 9);
  EXPECT_FALSE(FileSystem::FileExists(file));  // loading creates nothing
  ASSERT_TRUE(SaveFile::Save("Other", 1, file));
  EXPECT_EQ(SaveFile::Load("Crate.A", file, fallback).Beta, 9);
  EXPECT_FALSE(SaveFile::HasKey("Crate.A", file));
  EXPECT_EQ(capture.Lines().size(), 0u);
}

TEST_F(SaveFileTest, HandWrittenFileWithMissingAndExtraMembersLoads) {
  // Integers for floats, a member this build does not know, one left out.
  TestKit::WriteFile(file, R"({"Crate.A": {"Zeta": 1000, "Beta": 2.0, "Future": [1, 2]}})");
  Crate fallback;
  fallback.Label = "kept";
  LogCapture capture;
  Crate c = SaveFile::Load("Crate.A", file, fallback);
  EXPECT_EQ(c.Zeta, 1000.0f);
  EXPECT_EQ(c.Beta, 2);
  EXPECT_EQ(c.Label, "kept");
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
}

TEST_F(SaveFileTest, DamagedFilesAreKeptAsideWithOneWarning) {
  const char* damaged[] = {
      R"({"Crate.A": {"Zeta": 1, )",           // cut off by a crash of an old writer
      R"([{"Crate.A": {"Zeta": 1}}])",         // not an object
      "",                                      // empty
      R"({"Crate.A": {"Zeta": "lots"}})",      // wrong type under the key
      R"({"Crate.A": 12})",                    // a number where a record belongs
      R"({"Crate.A": {"Zeta": -50}})",         // rejected by the record (tampered)
      R"({"Crate.A": {"Zeta": 1e999}})",       // overflows to infinity
      R"({"Crate.A": {"Beta": 4294967297}})",  // an integer beyond 32 bits
      R"({"Crate.A": {"Beta": 1e300}})",       // a whole number no int holds
  };
  Crate fallback;
  fallback.Zeta = 5;
  for (const char* text : damaged) {
    TestKit::WriteFile(file, text);
    LogCapture capture;
    Crate c = SaveFile::Load("Crate.A", file, fallback);
    EXPECT_EQ(c.Zeta, 5.0f) << text;
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << text;
    EXPECT_TRUE(capture.Contains("Store.json.bad")) << text;
    ASSERT_FALSE(FileSystem::KeptCopies(file).empty());
    const std::string kept = FileSystem::KeptCopies(file).back();
    EXPECT_EQ(TestKit::ReadFile(kept), text);
    EXPECT_FALSE(FileSystem::FileExists(file)) << text;
    // The next save starts a fresh file and leaves the kept copy alone.
    EXPECT_TRUE(SaveFile::Save("Crate.A", fallback, file));
    EXPECT_EQ(SaveFile::Load("Crate.A", file, Crate{}).Zeta, 5.0f);
    EXPECT_EQ(TestKit::ReadFile(kept), text);
  }
}

TEST_F(SaveFileTest, DeepOrHugeFilesAreDamagedAtLoadAndAtSave) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const std::string files[] = {
      R"({"Crate.A": )" + deep + "}",                                                // the value itself
      R"({"Crate.A": {"Zeta": 1}, "Future": )" + deep + "}",                         // a key this build does not know
      R"({"Crate.A": {"Zeta": 1, "Label": ")" + std::string(2 << 20, 'x') + "\"}}",  // over the size limit
  };
  for (const std::string& text : files) {
    TestKit::WriteFile(file, text);
    LogCapture capture;
    EXPECT_EQ(SaveFile::Load("Crate.A", file, Crate{}).Zeta, 0.0f);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    ASSERT_FALSE(FileSystem::KeptCopies(file).empty());
    EXPECT_EQ(TestKit::ReadFile(FileSystem::KeptCopies(file).back()).size(), text.size());
    // Saving over one (the unknown key is written back) keeps it too.
    TestKit::WriteFile(file, text);
    EXPECT_TRUE(SaveFile::Save("Count", 4, file));
    EXPECT_EQ(SaveFile::Load("Count", file, 0), 4);
    EXPECT_EQ(TestKit::ReadFile(FileSystem::KeptCopies(file).back()).size(), text.size());
  }
}

TEST_F(SaveFileTest, EveryDamagedFileKeepsItsOwnCopyAndTheNewestFew) {
  // The usual name is taken by a directory: the copy goes to the next name.
  std::filesystem::create_directories(file + ".bad");
  for (int i = 0; i < FileSystem::kMaxKeptCopies + 2; ++i) {
    TestKit::WriteFile(file, "{damaged " + std::to_string(i));
    LogCapture capture;
    SaveFile::Load("Count", file, 0);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  }
  std::vector<std::string> kept = FileSystem::KeptCopies(file);
  ASSERT_EQ(kept.size(), static_cast<size_t>(FileSystem::kMaxKeptCopies));
  for (int i = 0; i < FileSystem::kMaxKeptCopies; ++i)
    EXPECT_EQ(TestKit::ReadFile(kept[static_cast<size_t>(i)]), "{damaged " + std::to_string(i + 2));
  EXPECT_TRUE(std::filesystem::is_directory(file + ".bad"));
}

TEST_F(SaveFileTest, ADamagedFileThatCannotBeKeptAsideIsNeverWrittenOver) {
  // No kept copy can be named: the name plus ".bad" is too long for the file system.
  const std::string longFile = dir + "/data/" + std::string(252, 'S');
  const std::string damaged = R"({"Count": "three", "Other": 1})";
  TestKit::WriteFile(longFile, damaged);
  LogCapture capture;
  EXPECT_EQ(SaveFile::Load("Count", longFile, 7), 7);
  EXPECT_TRUE(capture.Contains("not saved over"));
  EXPECT_FALSE(SaveFile::Save("Count", 3, longFile));
  EXPECT_FALSE(SaveFile::Save("Other", 2, longFile));
  EXPECT_EQ(TestKit::ReadFile(longFile), damaged);
  // Malformed from the start: the save does not replace it either.
  TestKit::WriteFile(longFile, "{cut");
  EXPECT_FALSE(SaveFile::Save("Count", 3, longFile));
  EXPECT_EQ(TestKit::ReadFile(longFile), "{cut");
}

TEST_F(SaveFileTest, TwoWritersOfOneFileNeverLoseAWrite) {
  // Each write has a temporary file of its own: no writer renames or
  // removes the other's, so every write lands and the file is always whole.
  const std::string target = dir + "/data/Shared.json";
  FileSystem::CreateDirectories(dir + "/data");
  std::atomic<int> failures{0};
  auto writer = [&](char c) {
    for (int i = 0; i < 200; ++i)
      if (!FileSystem::WriteTextAtomic(target, std::string(64, c))) ++failures;
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  const std::string text = TestKit::ReadFile(target);
  EXPECT_TRUE(text == std::string(64, 'a') || text == std::string(64, 'b'));
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/data"))
    EXPECT_EQ(entry.path().extension(), ".json") << entry.path();
}

TEST_F(SaveFileTest, SavingOverADamagedFileKeepsItAside) {
  TestKit::WriteFile(file, "{not json");
  LogCapture capture;
  EXPECT_TRUE(SaveFile::Save("Count", 3, file));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_EQ(TestKit::ReadFile(file + ".bad"), "{not json");
  EXPECT_EQ(SaveFile::Load("Count", file, 0), 3);
}

TEST_F(SaveFileTest, AnInterruptedWriteLeavesTheOldContent) {
  ASSERT_TRUE(SaveFile::Save("Count", 250, file));
  std::string before = TestKit::ReadFile(file);
  FileSystem::SimulateCrashBeforeRename(true);
  {
    LogCapture capture;
    EXPECT_FALSE(SaveFile::Save("Count", 999, file));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  }
  EXPECT_EQ(TestKit::ReadFile(file), before);
  EXPECT_EQ(SaveFile::Load("Count", file, 0), 250);
}

TEST_F(SaveFileTest, ANumberRewrittenInPlaceIsWhatSaveWritesAndNeedsNoHeap) {
  const std::string other = dir + "/data/Other.json";
  for (const std::string& f : {file, other}) {
    ASSERT_TRUE(SaveFile::Save("Tally", Tally{40}, f));
    ASSERT_TRUE(SaveFile::Save("Tally.Mark", Tally{7}, f));
    ASSERT_TRUE(SaveFile::Save("Turns", 3, f));
  }
  for (double value : {1234.0, 0.5, 1e20, -3.0}) {
    AllocCounter::SetEnabled(true);
    const int64_t before = AllocCounter::Count();
    EXPECT_TRUE(SaveFile::SaveNumberInPlace("Tally", "Count", value, file));
    const int64_t made = AllocCounter::Count() - before;
    AllocCounter::SetEnabled(false);
    EXPECT_EQ(made, 0) << value;
    ASSERT_TRUE(SaveFile::Save("Tally", Tally{value}, other));
    EXPECT_EQ(TestKit::ReadFile(file), TestKit::ReadFile(other)) << value;
  }
  EXPECT_EQ(SaveFile::Load("Tally.Mark", file, Tally{}).Count, 7);
  EXPECT_EQ(SaveFile::Load("Turns", file, 0), 3);
}

TEST_F(SaveFileTest, ANumberInPlaceRefusesAFileNotInSavesForm) {
  Crate crate;
  ASSERT_TRUE(SaveFile::Save("Crate", crate, file));
  ASSERT_TRUE(SaveFile::Save("Tally.Mark", Tally{7}, file));
  const std::string saved = TestKit::ReadFile(file);
  const struct {
    const char* key;
    const char* text;  // nullptr: the file as saved
    double value;
  } cases[] = {
      {"Tally", nullptr, 1},                                                             // only "Tally.Mark" is there
      {"Crate", nullptr, 1},                                                             // a record of several members
      {"Tally.Mark", nullptr, NAN},                                                      // no number to write
      {"Tally.Mark", "{\n  \"Tally.Mark\": {\n    \"Count\": 7.0\n  }\n", 1},            // cut short
      {"Tally.Mark", "{\n  \"Tally.Mark\": {\n    \"Count\": 7x\n  }\n}\n", 1},          // not a number
      {"Mark", "{\n  \"Tally\": {\n    \"Mark\": {\n    \"Count\": 7.0\n  }}\n}\n", 1},  // not at the top
  };
  for (const auto& c : cases) {
    const std::string text = c.text ? c.text : saved;
    TestKit::WriteFile(file, text);
    EXPECT_FALSE(SaveFile::SaveNumberInPlace(c.key, "Count", c.value, file)) << c.key;
    EXPECT_EQ(TestKit::ReadFile(file), text) << c.key;
  }
  EXPECT_FALSE(SaveFile::SaveNumberInPlace("Tally.Mark", "Count", 1, dir + "/data/Absent.json"));
  EXPECT_FALSE(FileSystem::FileExists(dir + "/data/Absent.json"));
}

TEST(JsonTextTest, WritesMembersInOrderAndReadsOnlyWhatIsPresent) {
  Crate c;
  c.Zeta = 0.3f;
  c.Beta = 2;
  EXPECT_EQ(JsonText::Write(c), R"({"Zeta":0.3,"Beta":2,"Alpha":0.0,"Label":""})");
  Crate d;
  d.Label = "unchanged";
  JsonText::Read(R"({"Beta": 8})", d);
  EXPECT_EQ(d.Beta, 8);
  EXPECT_EQ(d.Label, "unchanged");
  EXPECT_THROW(JsonText::Read("{\"Beta\": ", d), std::runtime_error);
  EXPECT_THROW(JsonText::Read(R"({"Beta": "x"})", d), std::runtime_error);
}
