#pragma once
// A small game test context: a headless runtime with a fixed frame step and a
// fresh data directory, scenes built from JSON snippets, and stepping by
// frames or seconds. Every context starts from clean engine state.
#include <string>

#include "engine/Assets.h"
#include "engine/Runtime.h"

namespace TestKit {

class TestContext {
 public:
  explicit TestContext(float fixedDt = 1.0f / 60.0f, Engine::RuntimeOptions options = {});
  ~TestContext();

  Engine::Runtime& runtime() { return *_runtime; }
  Engine::Scene& scene() { return _runtime->scene(); }
  const std::string& dataDir() const { return _dataDir; }

  // Builds {"objects": [...]} into the scene; Awake and OnEnable run.
  void Load(const std::string& sceneJson);
  void Step(int frames = 1);
  void StepSeconds(float seconds);
  float dt() const { return _dt; }

 private:
  std::string _dataDir;
  float _dt;
  std::unique_ptr<Engine::Runtime> _runtime;
};

// A fresh empty directory under the system temp dir, removed by the caller.
std::string MakeTempDir(const std::string& prefix = "cubedrive-test");
void RemoveTree(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);

}  // namespace TestKit
