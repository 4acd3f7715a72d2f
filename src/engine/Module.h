#pragma once
// Engine modules: the systems behind the components (window and input,
// physics, tweens, animation, interface, rendering, audio). Each module
// registers a factory once, in its own .cpp:
//
//   static ModuleRegistrar reg("physics", 20, [](Runtime& rt) {
//     return std::make_unique<PhysicsWorld>(rt);
//   });
//
// Every runtime (the game, and each test context) creates all registered
// modules in order of their `order` value; each frame calls their hooks in
// that order. A factory may return null (for example the window in a
// headless run) and the module is simply absent.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Runtime;

class Module {
 public:
  virtual ~Module() = default;
  // After every module exists, before the scene loads.
  virtual void Start() {}
  // Frame hooks, in frame order.
  virtual void BeginFrame() {}             // platform events; before Input applies them
  virtual void FixedStep(float /*dt*/) {}  // after FixedUpdate (physics: step, then contacts)
  virtual void AfterUpdate() {}            // after Update and the frame's sequences
  virtual void Render() {}                 // after LateUpdate
  virtual void EndFrame() {}               // after end-of-frame sequences and destroys
  // Before the scene is torn down (screenshots, statistics).
  virtual void Shutdown() {}
  // A line for --stats, or "".
  virtual std::string StatsReport() { return ""; }
};

struct ModuleFactory {
  std::string name;
  int order;
  std::function<std::unique_ptr<Module>(Runtime&)> create;
};

class ModuleRegistrar {
 public:
  ModuleRegistrar(std::string name, int order, std::function<std::unique_ptr<Module>(Runtime&)> create);
  static const std::vector<ModuleFactory>& All();
};

}  // namespace Engine
