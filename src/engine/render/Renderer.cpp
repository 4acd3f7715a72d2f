/*
 * Keeps running draw-call totals and picks the renderer that the module system creates. Frame
 * figures enter through RecordFrame, and StatsReport turns the totals into one line of text. The
 * null renderer records an empty frame on each Render, so the same bookkeeping runs without a
 * window.
 */
#include "engine/render/Renderer.h"

#include <cstdio>
#include <memory>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/DrawList2D.h"

namespace Engine {

std::unique_ptr<Renderer> MakeGLRenderer(Runtime& runtime, Window& window);

// Feeds the mean and maximum: frames of 10 and then 30 draw calls give mean 20, max 30, last 30.
void Renderer::RecordFrame(const FrameStats& s) {
  _last = s;
  ++_frames;
  _drawCallSum += s.drawCalls;
  if (s.drawCalls > _drawCallMax) _drawCallMax = s.drawCalls;
}

std::string Renderer::StatsReport() {
  if (isNull()) return "draw calls per frame: 0 (no renderer)";
  char line[160];
  std::snprintf(line, sizeof line, "draw calls per frame: mean %.1f, max %d, last %d (%d instances, %d culled)",
                meanDrawCalls(), _drawCallMax, _last.drawCalls, _last.instances, _last.culled);
  return line;
}

namespace {
// Headless: nothing is drawn; the 2D list is still emptied every frame so
// it does not grow.
class NullRenderer : public Renderer {
 public:
  explicit NullRenderer(Runtime& rt) : _runtime(rt) {}
  bool isNull() const override { return true; }
  void Render() override {
    DrawList2D::Get().Clear();
    RecordFrame({});
  }
  void Shutdown() override {
    if (!_runtime.options().screenshot.empty())
      Log::Warning("--screenshot " + _runtime.options().screenshot +
                   ": no picture without a window (SDL_VIDEODRIVER=offscreen draws without a display; "
                   "--headless never draws)");
  }

 private:
  Runtime& _runtime;
};

ModuleRegistrar g_rendererReg("renderer", 900, [](Runtime& rt) -> std::unique_ptr<Module> {
  // A missing window module and a window that is not open both lead to the null renderer, so the
  // window has to be opened before this runs.
  if (Window* w = rt.GetModule<Window>(); w && w->isOpen()) return MakeGLRenderer(rt, *w);
  return std::make_unique<NullRenderer>(rt);
});
}  // namespace

}  // namespace Engine
