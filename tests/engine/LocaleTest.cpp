// The user's decimal separator, from the locale the environment names. A
// comma locale is compiled for the test (glibc's localedef into a folder of
// its own, found through LOCPATH), so the test does not depend on which
// locales the machine has installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestContext.h"
#include "engine/Locale.h"
#include "game/blocks/BlockTexts.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// glibc's newlocale keeps the list of folders it read from LOCPATH (a few
// bytes per call, and only with LOCPATH set, which the game never needs):
// the leak checker is told to look away while the test's locale is found.
struct LocpathLookup {
#if defined(__SANITIZE_ADDRESS__)
  LocpathLookup() { __lsan_disable(); }
  ~LocpathLookup() { __lsan_enable(); }
#endif
};

class LocaleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("LOCPATH");
    Engine::Locale::SetDecimalSeparator('.');
    TestKit::RemoveTree(dir);
  }
  // Compiles `name` (e.g. "de_DE") into the test's folder; false without localedef.
  bool Compile(const std::string& name) {
    const std::string command = "localedef -i " + name + " -f UTF-8 " + dir + "/" + name + ".UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    setenv("LOCPATH", dir.c_str(), 1);
    return true;
  }
  std::string dir = TestKit::MakeTempDir();
};

TEST_F(LocaleTest, TheSeparatorIsTheLocalesAndAPointWithoutOne) {
  EXPECT_EQ(Engine::Locale::DecimalSeparatorOf(""), '.');
  EXPECT_EQ(Engine::Locale::DecimalSeparatorOf("C"), '.');
  EXPECT_EQ(Engine::Locale::DecimalSeparatorOf("POSIX"), '.');
  EXPECT_EQ(Engine::Locale::DecimalSeparatorOf("xx_QQ.UTF-8"), '.');  // not installed
  if (!Compile("de_DE") || !Compile("en_GB")) GTEST_SKIP() << "no localedef (Debian's locales package)";
  [[maybe_unused]] const LocpathLookup lookup;
  EXPECT_EQ(Engine::Locale::DecimalSeparatorOf("de_DE.UTF-8"), ',');
  EXPECT_EQ(Engine::Locale::DecimalSeparatorOf("en_GB.UTF-8"), '.');
}

TEST_F(LocaleTest, TheEnvironmentNamesTheLocaleAndBlockLabelsFollowIt) {
  if (!Compile("de_DE")) GTEST_SKIP() << "no localedef (Debian's locales package)";
  const char* saved = std::getenv("LC_ALL");
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  Engine::Locale::SetDecimalSeparator(0);  // ask the platform again
  {
    [[maybe_unused]] const LocpathLookup lookup;
    EXPECT_EQ(Engine::Locale::DecimalSeparator(), ',');
  }
  if (saved) setenv("LC_ALL", keep.c_str(), 1);
  else unsetenv("LC_ALL");
  // The short number format: the separator of the user, the suffixes as they are.
  struct Row {
    float number;
    const char* text;
  };
  const Row rows[] = {{999, "999"}, {1500, "1,50K"}, {12345, "12,3K"}, {123456, "123K"}, {2500000, "2,50M"}};
  for (const Row& r : rows) EXPECT_EQ(Game::BlockTexts::ConvertFloatToString(r.number, 2), r.text) << r.number;
  Engine::Locale::SetDecimalSeparator('.');
  EXPECT_EQ(Game::BlockTexts::ConvertFloatToString(1500, 2), "1.50K");
}

}  // namespace
