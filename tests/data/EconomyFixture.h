#pragma once
// A test context whose designer data is a few configuration assets written
// by the test, and whose hub and registry start empty.
#include <memory>
#include <string>

#include "TestContext.h"
#include "core/Controllers.h"
#include "core/Events.h"

namespace TestKit {

class EconomyFixture {
 public:
  EconomyFixture() { Reset(); }
  ~EconomyFixture() {
    context.reset();
    BaseCore::Events::ResetForTests();
    BaseCore::Controllers::ResetForTests();
    RemoveTree(assets);
    RemoveTree(dataDir);
  }

  void WriteConfig(const std::string& name, const std::string& json) {
    WriteFile(assets + "/config/" + name + ".json", json);
  }
  // A fresh runtime on the same data directory, as after a restart of the
  // game: every asset is loaded again from its file.
  void Restart() {
    context.reset();
    Reset();
  }
  std::string SaveFile(const std::string& name) const { return dataDir + "/data/" + name; }

  std::string assets = MakeTempDir("cubedrive-assets");
  std::string dataDir = MakeTempDir("cubedrive-data");
  std::unique_ptr<TestContext> context;

 private:
  void Reset() {
    BaseCore::Events::ResetForTests();
    BaseCore::Controllers::ResetForTests();
    Engine::RuntimeOptions options;
    options.assetsDir = assets;
    options.dataDir = dataDir;
    context = std::make_unique<TestContext>(1.0f / 60.0f, options);
  }
};

}  // namespace TestKit
