#pragma once
// The renderer module: draws the scene from Camera::main() after LateUpdate,
// then the screen-space Draw2D list, then presents the frame.
//
// With a window (src/engine/platform/Window.h) it is the OpenGL renderer;
// headless (or when no window could be opened) it is the null renderer,
// which draws nothing and only clears the per-frame 2D list, so every render
// component keeps working. --screenshot and --stats are served here.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Module.h"

namespace Engine {

class Runtime;

class Renderer : public Module {
 public:
  // Per-frame figures of the last drawn frame.
  struct FrameStats {
    int drawCalls = 0;
    int batches = 0;
    int instances = 0;  // mesh instances drawn (after culling)
    int culled = 0;
  };

  virtual bool isNull() const = 0;
  const FrameStats& lastFrame() const { return _last; }
  double meanDrawCalls() const {
    return _frames ? static_cast<double>(_drawCallSum) / static_cast<double>(_frames) : 0;
  }

  // Instanced batches (default) or one draw call per object: the second is
  // the baseline the renderer benchmark compares against.
  void SetInstancing(bool on) { _instancing = on; }
  bool instancing() const { return _instancing; }
  // Waits until the GPU has finished the submitted work (benchmarks).
  virtual void Finish() {}

  std::string StatsReport() override;

 protected:
  void RecordFrame(const FrameStats& s);
  bool _instancing = true;

 private:
  FrameStats _last;
  int64_t _frames = 0;
  int64_t _drawCallSum = 0;
  int _drawCallMax = 0;
};

}  // namespace Engine
