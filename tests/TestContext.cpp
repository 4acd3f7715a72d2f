/*
 * Sets up and takes down a headless engine for one test. The constructor empties the asset store,
 * completes the options and only then builds the runtime from them; loading and stepping go
 * through that runtime. The asset store outlives a single context, so it is emptied at both ends.
 */
#include "TestContext.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Locale.h"
#include "engine/Prefs.h"
#include "engine/Template.h"

namespace TestKit {

std::string MakeTempDir(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy. A
  // failure gives an empty string.
  char* dir = mkdtemp(buf.data());
  return dir ? std::string(dir) : std::string();
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TestContext::TestContext(float fixedDt, Engine::RuntimeOptions options) : _dt(fixedDt) {
  Engine::Assets::UnloadAll();
  // Numbers read the same on every machine, whatever its locale.
  Engine::Locale::SetDecimalSeparator('.');
  _dataDir = MakeTempDir();
  options.headless = true;
  options.fixedDt = fixedDt;
  // A directory given by the caller wins; the temporary one is still made, and only that one is
  // removed at the end.
  if (options.dataDir.empty()) options.dataDir = _dataDir;
  // CUBEDRIVE_TEST_SEED=N runs every context seeded, to replay a test that
  // fails only under some random stream.
  if (const char* seed = std::getenv("CUBEDRIVE_TEST_SEED"); seed && !options.seeded) {
    options.seeded = true;
    options.seed = std::strtoull(seed, nullptr, 10);
  }
  _runtime = std::make_unique<Engine::Runtime>(options);
}

TestContext::~TestContext() {
  // The runtime goes first, while its assets and data directory still exist.
  _runtime.reset();
  Engine::Assets::UnloadAll();
  RemoveTree(_dataDir);
}

void TestContext::Load(const std::string& sceneJson) { Engine::LoadSceneText(scene(), sceneJson, "test scene"); }

void TestContext::Step(int frames) {
  for (int i = 0; i < frames; ++i) _runtime->Tick(_dt);
}

void TestContext::StepSeconds(float seconds) {
  // Rounded, since a quotient just under 15 would otherwise lose a frame: 0.25 s at 1/60 is 15
  // frames.
  int frames = static_cast<int>(std::lround(seconds / _dt));
  Step(frames);
}

}  // namespace TestKit
