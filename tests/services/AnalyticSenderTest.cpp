// What the analytics sender reports for each moment of play, and how the
// client keeps its file whole: failed sends, the size cap, the social SDK.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/GameTestContext.h"
#include "core/PlayerState.h"
#include "engine/Analytics.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "services/AnalyticSender.h"

using BaseCore::Events;
using Engine::AnalyticsClient;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class AnalyticsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AnalyticsClient::Instance().ResetForTests();
    Engine::SocialSdk::ResetForTests();
    _path = ctx.dataDir() + "/analytics.jsonl";
    AnalyticsClient::Instance().SetFilePath(_path);
  }
  void TearDown() override {
    AnalyticsClient::Instance().ResetForTests();
    Engine::SocialSdk::ResetForTests();
  }
  std::string FileText() const { return Engine::FileSystem::FileExists(_path) ? TestKit::ReadFile(_path) : ""; }

  TestKit::GameTestContext ctx;
  std::string _path;
};

TEST_F(AnalyticsFixture, EachEventWritesOneLineWithItsParametersInOrderAndOneSend) {
  BaseCore::PlayerState state;  // player level 0, stage 0
  BaseCore::App::Init(nullptr, nullptr, nullptr, &state);
  ctx.Load(R"({"objects": [{"name": "Analytics", "components": [{"type": "AnalyticSender"}]}]})");
  ASSERT_NE(BaseCore::Controllers::AnalyticSender.Get(), nullptr);
  AnalyticsClient& client = AnalyticsClient::Instance();

  struct Case {
    std::function<void()> raise;
    const char* line;
  };
  const Case cases[] = {
      {[] { Events::OnGameStarted.Raise(); },
       R"({"event":"level_start","params":{"level_number":0,"level_name":"0-0"}})"},
      {[] { Events::OnUpdateBonus.Raise(BaseCore::BonusType::Laser, 2, 1); },
       R"({"event":"get_bonus","params":{"bonus_name":"Laser","bonus_level":3}})"},
      // No level in the scene: the run ends right at the start of stage 0.
      {[] { Events::OnGameLose.Raise(); },
       R"({"event":"level_finish","params":{"level_number":0,"level_name":"0-0","result":"lose","time":0,"progress":0}})"},
      {[] { Events::OnUpgrade.Raise(Data::UpgradeType::ShootDamage, 4); },
       R"({"event":"get_upgrade","params":{"upgrade_name":"ShootDamage","upgrade_level":4}})"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const int reports = client.ReportCount(), sends = client.SendCount();
    c.raise();
    EXPECT_EQ(client.ReportCount(), reports + 1);
    EXPECT_EQ(client.SendCount(), sends + 1);
    expected.push_back(c.line);
    EXPECT_EQ(Lines(FileText()), expected);
  }

  // The stage and level are read at the moment of the event.
  state._playerLevel = 4;
  state._playerStage = 1;
  Events::OnGameWin.Raise(true);
  EXPECT_EQ(
      Lines(FileText()).back(),
      R"({"event":"level_finish","params":{"level_number":4,"level_name":"4-1","result":"win","time":0,"progress":33}})");

  // A disabled sender reports nothing.
  BaseCore::Controllers::AnalyticSender->SetEnabled(false);
  Events::OnGameStarted.Raise();
  EXPECT_EQ(client.ReportCount(), 5);
}

TEST(AnalyticSenderTest, ProgressCountsThreeStagesPerLevel) {
  struct Case {
    float progress;
    int stage;
    int percent;
  };
  const Case cases[] = {{0.0f, 0, 0}, {0.4f, 1, 46}, {1.0f, 2, 100}, {0.999f, 0, 33}, {1.0f, 0, 33}, {0.5f, 4, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.progress << " on stage " << c.stage);
    EXPECT_EQ(AnalyticSender::ProgressPercent(c.progress, c.stage), c.percent);
  }
  EXPECT_EQ(AnalyticSender::LevelName(4, 1), "4-1");
}

TEST_F(AnalyticsFixture, AFailedSendKeepsTheBufferWarnsOnceAndRetries) {
  // A regular file where the directory should be: no write can succeed.
  const std::string dir = ctx.dataDir() + "/blocked";
  TestKit::WriteFile(dir, "not a directory");
  const std::string path = dir + "/analytics.jsonl";
  AnalyticsClient& client = AnalyticsClient::Instance();
  client.SetFilePath(path);

  Engine::LogCapture log;
  client.Report("a", {{"n", 1}});
  EXPECT_FALSE(client.Send());
  client.Report("b", {{"n", 2}});
  EXPECT_FALSE(client.Send());
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  EXPECT_EQ(client.BufferedCount(), 2u);

  ASSERT_TRUE(Engine::FileSystem::Delete(dir));
  ASSERT_TRUE(Engine::FileSystem::CreateDirectories(dir));
  EXPECT_TRUE(client.Send());
  EXPECT_EQ(client.BufferedCount(), 0u);
  EXPECT_EQ(Lines(TestKit::ReadFile(path)),
            (std::vector<std::string>{R"({"event":"a","params":{"n":1}})", R"({"event":"b","params":{"n":2}})"}));
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

TEST_F(AnalyticsFixture, AFullFileDropsItsOldestHalfAsWholeLines) {
  AnalyticsClient& client = AnalyticsClient::Instance();
  client.SetMaxFileBytes(2048);
  // Someone's half-written line at the end of an old file stays a line of its own.
  TestKit::WriteFile(_path, R"({"event":"old","params":{}})"
                            "\n"
                            R"({"event":"cut)");
  uint64_t largest = 0;
  for (int i = 0; i < 200; ++i) {
    client.Report("e", {{"i", i}, {"pad", std::string(20, 'x')}});
    ASSERT_TRUE(client.Send());
    uint64_t size = 0;
    ASSERT_TRUE(Engine::FileSystem::FileSize(_path, size));
    largest = std::max(largest, size);
  }
  EXPECT_LE(largest, 2048u);
  const auto lines = Lines(FileText());
  ASSERT_FALSE(lines.empty());
  // Every line is whole, in order, and ends with the newest event.
  int previous = -1;
  for (const std::string& line : lines) {
    const auto j = nlohmann::json::parse(line);
    const int i = j["params"]["i"];
    EXPECT_EQ(i, previous < 0 ? i : previous + 1);
    previous = i;
  }
  EXPECT_EQ(previous, 199);
  EXPECT_GT(lines.size(), 20u);  // about half the cap is kept, not a line or two

  // One line longer than the cap: nothing whole fits.
  std::string text = "short\n" + std::string(100, 'x') + "\n";
  AnalyticsClient::TrimOldestHalf(text, 50);
  EXPECT_EQ(text, "");
}

TEST_F(AnalyticsFixture, ASendUnderTheCapAddsToTheFileInPlaceAndAFailedOneLeavesItAsItWas) {
  AnalyticsClient& client = AnalyticsClient::Instance();
  const std::string old = R"({"event":"old","params":{}})"
                          "\n"
                          R"({"event":"cut)";
  TestKit::WriteFile(_path, old);
  struct stat before {};
  ASSERT_EQ(::stat(_path.c_str(), &before), 0);
  client.Report("a", {{"n", 1}});
  ASSERT_TRUE(client.Send());
  struct stat after {};
  ASSERT_EQ(::stat(_path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, not a rewritten copy
  const std::string sent = old +
                           "\n"
                           R"({"event":"a","params":{"n":1}})"
                           "\n";
  EXPECT_EQ(FileText(), sent);

  // A disk that fills in the middle of the next line: the file size limit
  // stands in for it (writes past it fail with EFBIG).
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit tight = saved;
  tight.rlim_cur = sent.size() + 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  client.Report("b", {{"pad", std::string(40, 'x')}});
  const bool ok = client.Send();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(FileText(), sent);  // nothing half-written
  EXPECT_EQ(client.BufferedCount(), 1u);
  EXPECT_TRUE(client.Send());
  EXPECT_EQ(Lines(FileText()).back(), R"({"event":"b","params":{"pad":"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}})");
}

TEST_F(AnalyticsFixture, SocialSdkCompletesOnTheNextFrameAndLogs) {
  Engine::LogCapture log;
  ctx.Load(R"({"objects": [{"name": "Social", "components": [{"type": "SocialSdkInit"}]}]})");
  ctx.Step();  // Start runs: the request is made
  EXPECT_TRUE(Engine::SocialSdk::IsPending());
  EXPECT_FALSE(log.Contains("social SDK finished initialising"));
  ctx.Step();
  EXPECT_TRUE(Engine::SocialSdk::IsInitialized());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Debug, "social SDK finished initialising"));
}

}  // namespace
