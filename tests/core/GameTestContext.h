#pragma once
// A test context for game code: the engine's headless context plus clean
// game-wide state (event hub, registry, App, rate limiters) before and after.
#include <string>

#include "TestContext.h"
#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/VibrationsController.h"

namespace TestKit {

inline void ResetGameState() {
  BaseCore::Events::ResetForTests();
  BaseCore::Controllers::ResetForTests();
  BaseCore::App::ResetForTests();
  BaseCore::VibrationsController::ResetForTests();
}

class GameTestContext : public TestContext {
 public:
  explicit GameTestContext(float fixedDt = 1.0f / 60.0f, Engine::RuntimeOptions options = {})
      : TestContext((ResetGameState(), fixedDt), std::move(options)) {}
  ~GameTestContext() { ResetGameState(); }
};

}  // namespace TestKit
