// The command line: strict values, ranges, and flags never taken as values.
#include <gtest/gtest.h>

#include "app/AutoplayBot.h"
#include "app/CommandLine.h"

using App::ParseCommandLine;
using App::ParseResult;

TEST(CommandLineTest, BadValuesAreRefusedWithTheFlagNamed) {
  const std::vector<std::vector<std::string>> bad = {
      {"--fixed-dt", "1e-46"},    // a float 0: the run would stop being repeatable
      {"--fixed-dt", "0.00005"},  // below the smallest step
      {"--fixed-dt", "1.5"},      // above one second
      {"--fixed-dt", "nan"},
      {"--frames", " 5"},  // spaces on either side
      {"--frames", "5 "},
      {"--frames", "+5"},
      {"--frames", "0x10"},
      {"--seconds", " 2"},
      {"--seed", "-1"},
      {"--seed", "18446744073709551616"},  // beyond 64 bits
      {"--screenshot", "--frames", "5"},   // the next flag is not a file name
      {"--data-dir", "--headless"},
      {"--event-log"},
      {"--digest"},
      {"--digest", "--headless"},
  };
  for (const auto& args : bad) {
    ParseResult r = ParseCommandLine(args);
    EXPECT_EQ(r.action, ParseResult::Action::Error) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_NE(r.error.find(args[0]), std::string::npos) << r.error;
  }
}

TEST(CommandLineTest, GoodValuesAreTakenExactly) {
  ParseResult r = ParseCommandLine({"--fixed-dt", "0.0001", "--frames", "600", "--seconds", "2.5", "--seed",
                                    "18446744073709551615", "--screenshot", "-shot.png", "--headless"});
  ASSERT_EQ(r.action, ParseResult::Action::Run) << r.error;
  EXPECT_FLOAT_EQ(r.options.fixedDt, 0.0001f);
  EXPECT_EQ(r.options.frames, 600);
  EXPECT_EQ(r.options.seconds, 2.5);
  EXPECT_EQ(r.options.seed, 18446744073709551615ull);
  EXPECT_EQ(r.options.screenshot, "-shot.png");  // one dash is a name, not a flag
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(ParseCommandLine({"--fixed-dt", "1"}).action, ParseResult::Action::Run);
}

TEST(CommandLineTest, TheUsageSaysTheEventLogIsReplaced) {
  EXPECT_NE(App::Usage().find("replaces FILE"), std::string::npos);
  EXPECT_EQ(App::Usage().find("append"), std::string::npos);
}

// --bot-skill: a number from 0 to 1, both ends included; anything else is
// refused with the range in the message; without the flag the bot is 0.7.
TEST(CommandLineTest, BotSkillTakesZeroToOneAndRefusesTheRest) {
  const struct {
    const char* text;
    float skill;
  } good[] = {{"0", 0.0f}, {"1", 1.0f}, {"0.3", 0.3f}, {"1e-1", 0.1f}};
  for (const auto& g : good) {
    ParseResult r = ParseCommandLine({"--autoplay", "--bot-skill", g.text});
    ASSERT_EQ(r.action, ParseResult::Action::Run) << g.text << ": " << r.error;
    EXPECT_FLOAT_EQ(r.options.game.Number(Game::kBotSkillOption, -1), g.skill) << g.text;
  }
  EXPECT_FLOAT_EQ(ParseCommandLine({"--autoplay"}).options.game.Number(Game::kBotSkillOption, -1), 0.7f);
  for (const char* bad : {"-0.1", "1.01", "nan", "inf", "0.5x", " 0.5", "0,5", "high"}) {
    ParseResult r = ParseCommandLine({"--bot-skill", bad});
    EXPECT_EQ(r.action, ParseResult::Action::Error) << bad;
    EXPECT_NE(r.error.find("--bot-skill needs a number from 0 to 1"), std::string::npos) << bad << ": " << r.error;
  }
  EXPECT_EQ(ParseCommandLine({"--bot-skill"}).action, ParseResult::Action::Error);
  EXPECT_EQ(ParseCommandLine({"--bot-skill", "--autoplay"}).action, ParseResult::Action::Error);
}

// Recorded play: what a replay takes from the recording cannot be given too,
// and testers in a window keep a recording of their session in memory.
TEST(CommandLineTest, ReplaysTakeWhatDecidesPlayFromTheRecording) {
  const std::vector<std::vector<std::string>> refused = {
      {"--replay", "a.cdrec", "--seed", "3"},   {"--replay", "a.cdrec", "--fixed-dt", "0.01"},
      {"--replay", "a.cdrec", "--autoplay"},    {"--replay", "a.cdrec", "--window", "100x200"},
      {"--replay", "a.cdrec", "--record", "b"}, {"--replay-anyway"},
      {"--record", "b.cdrec", "--watch"},       {"--replay"},
  };
  for (const auto& args : refused)
    EXPECT_EQ(ParseCommandLine(args).action, ParseResult::Action::Error) << args[args.size() > 2 ? 2 : 0];
  ParseResult r = ParseCommandLine({"--replay", "a.cdrec", "--replay-anyway", "--headless", "--frames", "9"});
  ASSERT_EQ(r.action, ParseResult::Action::Run) << r.error;
  EXPECT_EQ(r.replay, "a.cdrec");
  EXPECT_TRUE(r.options.replayAnyway);
  EXPECT_FALSE(r.options.keepSession);

  EXPECT_TRUE(ParseCommandLine({"--debug-options"}).options.keepSession);
  EXPECT_FALSE(ParseCommandLine({"--debug-options", "--headless"}).options.keepSession);
  EXPECT_TRUE(ParseCommandLine({"--headless", "--keep-recording"}).options.keepSession);
}
