// A live reload of the game's settings asset: the designer values change in
// the asset every section pointer refers to; the user's switches, the
// tutorial flag and the developer test value are play state and stay.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "TestContext.h"
#include "core/Settings.h"
#include "engine/Assets.h"

namespace {

TEST(SettingsReloadTest, DesignerValuesChangeAndThePlayersSwitchesStay) {
  namespace fs = std::filesystem;
  const std::string dir = TestKit::MakeTempDir("cubedrive-settings-reload");
  fs::create_directories(dir + "/config");
  const std::string file = dir + "/config/Settings.json";
  fs::copy_file(fs::path(CUBEDRIVE_SOURCE_ASSETS) / "config/Settings.json", file);
  {
    Engine::RuntimeOptions options;
    options.assetsDir = dir;
    TestKit::TestContext ctx(1.0f / 60.0f, options);
    auto* settings = Engine::Assets::GetConfig<BaseCore::Settings>("Settings");
    ASSERT_NE(settings, nullptr);
    BaseCore::SystemSettings* system = &settings->System;
    system->IsSounds = system->IsMusic = false;  // the player switched sound off
    system->IsVibra = false;
    settings->Game.Test = 17;

    std::string text = TestKit::ReadFile(file);
    const std::string from = "\"TargetFrameRate\": ";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find_first_of(",\n}", at) - at, from + "45");
    TestKit::WriteFile(file, text);
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(5));

    EXPECT_EQ(Engine::Assets::ReloadChanged(), (std::vector<std::string>{"config/Settings.json"}));
    EXPECT_EQ(&settings->System, system);
    EXPECT_EQ(system->TargetFrameRate, 45);
    EXPECT_FALSE(system->IsSounds || system->IsMusic || system->IsVibra);
    EXPECT_EQ(settings->Game.Test, 17);
  }
  TestKit::RemoveTree(dir);
}

}  // namespace
