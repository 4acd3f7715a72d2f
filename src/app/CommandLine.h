#pragma once
// The cubedrive command line.
#include <string>
#include <vector>

#include "engine/Runtime.h"

namespace App {

struct ParseResult {
  enum class Action { Run, Help, Error } action = Action::Run;
  Engine::RuntimeOptions options;
  std::string error;   // for Action::Error
  std::string replay;  // --replay FILE (read by Engine::PrepareReplay into the options)
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();

}  // namespace App
