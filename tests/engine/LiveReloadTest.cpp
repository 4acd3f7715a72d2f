// Live reload of designer data from a copy of assets/ that the test edits
// while the runtime runs: a changed value reaches the very asset every
// pointer holds and the next copy of a template; a broken file is refused
// whole, named, logged and shown, and the data in use stays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TestContext.h"
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Resource.h"
#include "engine/Template.h"
#include "engine/debug/LiveReload.h"

using namespace Engine;

namespace livereloadtest {
// Tuning with a designer value, a play-state value it keeps across reloads,
// and a rule its loader checks.
class ReloadTuning : public ConfigAsset {
 public:
  float speed = 1;
  int lives = 3;  // play state in a designer field
  int reloads = 0;
  void OnLoaded() override {
    if (speed < 0) throw DataError("", "", "speed", "must not be negative");
  }
  void OnReloading() override { _keptLives = lives; }
  void OnReloaded() override {
    lives = _keptLives;
    ++reloads;
  }
  static void Reflect(ClassBuilder<ReloadTuning>& b) {
    b.Field("speed", &ReloadTuning::speed).Field("lives", &ReloadTuning::lives);
  }

 private:
  int _keptLives = 0;
};
CD_REGISTER_ASSET(ReloadTuning);

class ReloadMover : public Component {
 public:
  float speed = 0;
  ReloadTuning* tuning = nullptr;
  static void Reflect(ClassBuilder<ReloadMover>& b) {
    b.Field("speed", &ReloadMover::speed).Field("tuning", &ReloadMover::tuning);
  }
};
CD_REGISTER_COMPONENT(ReloadMover);

// A gun whose shot must be a mover: a check through another template.
class ReloadGun : public Component {
 public:
  TemplateRef shot;
  bool ValidateData(std::string& field, std::string& problem) const override {
    if (shot && shot.get()->RootHasComponent("ReloadMover")) return true;
    field = "shot";
    problem = "the shot template has no ReloadMover";
    return false;
  }
  static void Reflect(ClassBuilder<ReloadGun>& b) { b.Field("shot", &ReloadGun::shot); }
};
CD_REGISTER_COMPONENT(ReloadGun);

// The same check from a configuration asset.
class ReloadArsenal : public ConfigAsset {
 public:
  TemplateRef shot;
  void OnLoaded() override {
    if (!shot || !shot.get()->RootHasComponent("ReloadMover"))
      throw DataError("", "", "shot", "the shot template has no ReloadMover");
  }
  static void Reflect(ClassBuilder<ReloadArsenal>& b) { b.Field("shot", &ReloadArsenal::shot); }
};
CD_REGISTER_ASSET(ReloadArsenal);
}  // namespace livereloadtest

using livereloadtest::ReloadArsenal;
using livereloadtest::ReloadMover;
using livereloadtest::ReloadTuning;

namespace {

class LiveReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write("config/Tuning.json", R"({"type": "ReloadTuning", "speed": 2})");
    Write("config/Other.json", R"({"type": "ReloadTuning", "speed": 5})");
    Write("templates/Car.json",
          R"({"name": "Car", "components": [{"type": "ReloadMover", "speed": 7, "tuning": "Tuning"}]})");
    RuntimeOptions options;
    options.assetsDir = dir;
    ctx = std::make_unique<TestKit::TestContext>(1.0f / 60.0f, options);
    LiveReload::ResetForTests();
    tuning = Assets::GetConfig<ReloadTuning>("Tuning");
    other = Assets::GetConfig<ReloadTuning>("Other");
    car = TemplateRef(Assets::GetTemplate("Car"));
    ASSERT_TRUE(tuning && other && car);
  }
  // Files that use Car: a template and a configuration asset.
  void LoadCarUsers() {
    Write("templates/Gun.json", R"({"name": "Gun", "components": [{"type": "ReloadGun", "shot": "Car"}]})");
    Write("templates/Van.json", R"({"name": "Van", "components": [{"type": "ReloadMover"}]})");
    Write("config/Arsenal.json", R"({"type": "ReloadArsenal", "shot": "Car"})");
    ASSERT_TRUE(Assets::GetTemplate("Gun"));
    ASSERT_TRUE(Assets::GetConfig<ReloadArsenal>("Arsenal"));
  }
  void TearDown() override {
    ctx.reset();
    TestKit::RemoveTree(dir);
  }
  // Writes as an editor saves: a later modification time than the last one.
  void Write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + rel).parent_path());
    TestKit::WriteFile(dir + "/" + rel, text);
    auto when = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++_tick);
    std::filesystem::last_write_time(dir + "/" + rel, when);
  }
  float SpeedOfANewCar() {
    GameObject* go = Instantiate(car);
    const float speed = go->GetComponent<ReloadMover>()->speed;
    ctx->scene().DestroyImmediate(go);
    return speed;
  }

  std::string dir = TestKit::MakeTempDir("cubedrive-reload");
  std::unique_ptr<TestKit::TestContext> ctx;
  ReloadTuning* tuning = nullptr;
  ReloadTuning* other = nullptr;
  TemplateRef car;
  int _tick = 0;
};

TEST_F(LiveReloadTest, AChangedValueTakesEffectInPlaceAndTheNextCopyIsBuiltFromTheNewTemplate) {
  GameObject* before = Instantiate(car);
  tuning->lives = 1;  // play went on: one life left
  EXPECT_FALSE(Assets::AnyFileTouched());

  Write("config/Tuning.json", R"({"type": "ReloadTuning", "speed": 4.5})");
  Write("templates/Car.json",
        R"({"name": "Car", "components": [{"type": "ReloadMover", "speed": 9, "tuning": "Tuning"}]})");
  EXPECT_TRUE(Assets::AnyFileTouched());
  LiveReload::Result r = LiveReload::ReloadNow();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.applied, (std::vector<std::string>{"config/Tuning.json", "templates/Car.json"}));

  // The same asset object, every holder sees the new value; its play state stays.
  EXPECT_EQ(Assets::GetConfig<ReloadTuning>("Tuning"), tuning);
  EXPECT_FLOAT_EQ(tuning->speed, 4.5f);
  EXPECT_EQ(tuning->lives, 1);
  EXPECT_EQ(tuning->reloads, 1);
  EXPECT_EQ(other->reloads, 0);  // unchanged files are left alone
  // Objects already built stay; the next copy is the new tree, with the
  // template's identity (pool key) unchanged.
  EXPECT_FLOAT_EQ(before->GetComponent<ReloadMover>()->speed, 7);
  EXPECT_EQ(before->GetComponent<ReloadMover>()->tuning, tuning);
  EXPECT_FLOAT_EQ(SpeedOfANewCar(), 9);
  EXPECT_EQ(Assets::GetTemplate("Car"), car.get());
  EXPECT_FALSE(Assets::AnyFileTouched());

  // Nothing new: nothing applied, said so.
  r = LiveReload::ReloadNow();
  EXPECT_TRUE(r.ok && r.applied.empty());
  EXPECT_FALSE(LiveReload::NoticeIsError());
}

TEST_F(LiveReloadTest, ABrokenFileIsRefusedWholeAndTheDataInUseStays) {
  struct Case {
    const char* rel;
    const char* text;
    const char* named;  // what the message must name
  } cases[] = {
      {"config/Tuning.json", R"({"type": "ReloadTuning", "speed": )", "malformed JSON"},
      {"config/Tuning.json", R"({"type": "ReloadTuning", "sped": 3})", "sped"},
      {"config/Tuning.json", R"({"type": "ReloadTuning", "speed": -1})", "speed"},
      {"config/Tuning.json", R"({"type": "ReloadMover", "speed": 3})", "type"},
      {"templates/Car.json", R"({"name": "Car", "components": [{"type": "ReloadMover", "tuning": "Missing"}]})",
       "tuning"},
      {"templates/Car.json", R"({"name": "Car", "components": [{"type": "ReloadMover", "tuning": null}]})",
       "may not be empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A good change in another file is held back with the bad one.
    Write("config/Other.json", R"({"type": "ReloadTuning", "speed": 6})");
    Write(c.rel, c.text);
    LogCapture log;
    LiveReload::Result r = LiveReload::ReloadNow();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.rel), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "live reload refused"));
    EXPECT_TRUE(LiveReload::NoticeIsError());
    EXPECT_NE(LiveReload::NoticeText().find(c.named), std::string::npos);
    EXPECT_FLOAT_EQ(tuning->speed, 2);
    EXPECT_FLOAT_EQ(other->speed, 5);
    EXPECT_FLOAT_EQ(SpeedOfANewCar(), 7);
    // Polling stays quiet until the file is written again.
    EXPECT_FALSE(Assets::AnyFileTouched());
    // Put right: the held-back change goes in with the fixed file.
    Write(c.rel, std::string(c.rel).find("config") == 0
                     ? R"({"type": "ReloadTuning", "speed": 2})"
                     : R"({"name": "Car", "components": [{"type": "ReloadMover", "speed": 7, "tuning": "Tuning"}]})");
    r = LiveReload::ReloadNow();
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_FLOAT_EQ(other->speed, 6);
    Write("config/Other.json", R"({"type": "ReloadTuning", "speed": 5})");
    ASSERT_TRUE(LiveReload::ReloadNow().ok);
  }
}

TEST_F(LiveReloadTest, AChangeThatBreaksAnotherFileIsRefusedWhole) {
  LoadCarUsers();
  // Each file that uses Car is broken by Car alone, which is good on its own.
  struct Case {
    const char* user;   // the file the message must name
    const char* fixed;  // that file again, no longer using Car
  } cases[] = {
      {"templates/Gun.json", R"({"name": "Gun"})"},
      {"config/Arsenal.json", R"({"type": "ReloadArsenal", "shot": "Van"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    Write("templates/Car.json", R"({"name": "Car"})");
    LiveReload::Result r = LiveReload::ReloadNow();
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.user), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("shot"), std::string::npos) << r.error;
    // Nothing of it is applied: new copies are still built from the old tree.
    EXPECT_FLOAT_EQ(SpeedOfANewCar(), 7);
    Write("templates/Car.json",
          R"({"name": "Car", "components": [{"type": "ReloadMover", "speed": 7, "tuning": "Tuning"}]})");
    ASSERT_TRUE(LiveReload::ReloadNow().ok);
    // The user stops using Car: now the same change goes in.
    Write(c.user, c.fixed);
    ASSERT_TRUE(LiveReload::ReloadNow().ok);
  }
  Write("templates/Car.json", R"({"name": "Car", "components": [{"type": "ReloadMover", "speed": 3}]})");
  LiveReload::Result r = LiveReload::ReloadNow();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FLOAT_EQ(SpeedOfANewCar(), 3);
}

}  // namespace
