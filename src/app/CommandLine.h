#pragma once
// The cubedrive command line.
#include <string>
#include <vector>

#include "engine/Runtime.h"

namespace App {

struct ParseResult {
  enum class Action { Run, Help, Error } action = Action::Run;
  Engine::RuntimeOptions options;
  std::string error;  // for Action::Error
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();

}  // namespace App
