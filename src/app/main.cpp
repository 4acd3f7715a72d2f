// cubedrive: the game executable.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "engine/DataError.h"
#include "engine/FileSystem.h"
#include "engine/Runtime.h"
#include "engine/TaskPool.h"
#include "engine/record/ReplayPlayer.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  App::ParseResult parsed = App::ParseCommandLine(args);
  if (parsed.action == App::ParseResult::Action::Help) {
    std::fputs(App::Usage().c_str(), stdout);
    return 0;
  }
  if (parsed.action == App::ParseResult::Action::Error) {
    std::fprintf(stderr, "cubedrive: %s\n\n%s", parsed.error.c_str(), App::Usage().c_str());
    return 2;
  }
  // A replay plays on a copy of the recorded saves, never on the player's.
  if (!parsed.replay.empty()) {
    std::string problem;
    if (!Engine::PrepareReplay(parsed.replay, parsed.options, problem)) {
      std::fprintf(stderr, "cubedrive: %s\n", problem.c_str());
      return 1;
    }
  }
  // The replay's own data directory goes when the game does.
  struct ScratchDir {
    std::string path;
    ~ScratchDir() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } scratch{parsed.options.replayScratchDir};
  // One game per data directory: a second one would overwrite the first
  // one's progress with its own. Refused rather than run without saving, so
  // that nobody plays a session that is silently thrown away. (A browser
  // page keeps its saves in the page's own storage; no lock there.)
#ifndef __EMSCRIPTEN__
  if (!parsed.options.dataDir.empty()) Engine::FileSystem::SetPersistentDataPath(parsed.options.dataDir);
  std::string lockProblem;
  if (!Engine::FileSystem::LockDataDirectory(Engine::FileSystem::PersistentDataPath(), &lockProblem)) {
    std::fprintf(stderr, "cubedrive: %s; pass another --data-dir\n", lockProblem.c_str());
    return 1;
  }
  if (std::string refused = Engine::Runtime::RefusedOutputPath(parsed.options); !refused.empty()) {
    std::fprintf(stderr, "cubedrive: %s; write it somewhere else\n", refused.c_str());
    return 2;
  }
#endif
  int status = 0;
  try {
    auto runtime = std::make_unique<Engine::Runtime>(parsed.options);
    runtime->LoadScene(parsed.options.scene);
    status = Engine::Runtime::RunOwned(std::move(runtime));
  } catch (const Engine::ReplayRefused& e) {
    std::fprintf(stderr, "cubedrive: %s\n", e.what());
    status = 1;
  } catch (const Engine::DataError& e) {
    std::fprintf(stderr, "cubedrive: bad designer data: %s\n", e.what());
    status = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cubedrive: fatal error: %s\n", e.what());
    status = 1;
  }
  Engine::TaskPool::Shutdown();
  return status;
}
