// Renderer frame cost: N cubes drawn offscreen (SDL's offscreen video
// driver, software GL) as instanced batches, and the same cubes drawn with
// one call per cube, so the batching gain is a measured ratio. A frame is a
// whole runtime tick plus glFinish, with the shadow pass on (and, for 5 000
// cubes, off: what LightController saves on weak devices). The "tiny" rows
// draw into a thumbnail window so that the submission cost, which batching
// removes, is not hidden behind software rasterisation.
//
//   SDL_VIDEODRIVER=offscreen build/bench/bench_render
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Renderers.h"

using namespace Engine;

namespace {

void Frame(benchmark::State& state) {
  const int cubes = static_cast<int>(state.range(0));
  const bool instanced = state.range(1) != 0;
  const bool shadows = state.range(2) != 0;
  const bool tiny = state.range(3) != 0;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  RuntimeOptions o;
  if (tiny) {
    // A thumbnail-sized window: the software rasteriser has almost nothing
    // to fill, so what is left is the cost of submitting the draws, the
    // part that batching saves (on a phone GPU it is most of it).
    o.windowWidth = 54;
    o.windowHeight = 96;
  }
  o.fixedDt = 1.0f / 60.0f;
  o.dataDir = "/tmp/cubedrive-bench";
  Runtime rt(o);
  Renderer* renderer = rt.GetModule<Renderer>();
  if (!renderer || renderer->isNull()) {
    state.SkipWithError("no GL renderer (needs SDL_VIDEODRIVER=offscreen or a display)");
    return;
  }
  renderer->SetInstancing(instanced);
  Scene& scene = rt.scene();
  GameObject* cam = scene.CreateObject("Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({0, 14, -14});
  cam->transform()->SetEulerAngles({40, 0, 0});
  cam->AddComponent<Camera>();
  GameObject* sun = scene.CreateObject("Sun");
  sun->transform()->SetEulerAngles({50, 40, 0});
  sun->AddComponent<Light>()->shadows = shadows;

  // A block of cubes on the track in front of the camera, in seven colours
  // of one shared material: every cube is on screen.
  Material* mat = Assets::Get<Material>("Cubes");
  Mesh* mesh = Assets::Get<Mesh>("Cube");
  const Color colors[] = {{1, 0.35f, 0.37f},    {1, 0.79f, 0.23f}, {0.54f, 0.79f, 0.15f}, {0.1f, 0.51f, 0.77f},
                          {0.42f, 0.3f, 0.58f}, {1, 0.57f, 0.3f},  {0.32f, 0.82f, 0.86f}};
  const int side = 40;
  for (int i = 0; i < cubes; ++i) {
    GameObject* c = scene.CreateObject("Cube");
    int x = i % side, z = (i / side) % side, y = i / (side * side);
    c->transform()->SetPosition({(x - side / 2) * 0.3f, 0.12f + y * 0.3f, z * 0.3f});
    c->transform()->SetLocalScale(Vec3(0.24f));
    auto* r = c->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->sharedMaterial = mat;
    r->SetColor(colors[i % 7]);
  }
  rt.Tick(1.0f / 60.0f);  // uploads and first-frame work
  for (auto _ : state) {
    rt.Tick(1.0f / 60.0f);
    renderer->Finish();
  }
  state.counters["draws"] = renderer->lastFrame().drawCalls;
  state.counters["cubes_drawn"] = renderer->lastFrame().instances;
}

BENCHMARK(Frame)
    ->ArgNames({"cubes", "instanced", "shadows", "tiny"})
    ->Args({1000, 1, 1, 0})
    ->Args({1000, 0, 1, 0})
    ->Args({5000, 1, 1, 0})
    ->Args({5000, 0, 1, 0})
    ->Args({20000, 1, 1, 0})
    ->Args({20000, 0, 1, 0})
    ->Args({5000, 1, 0, 0})
    ->Args({5000, 0, 0, 0})
    ->Args({5000, 1, 0, 1})
    ->Args({5000, 0, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

// A block label rewritten on every hit: SetText with a new short number,
// then the layout the renderer reads. Headless, CPU only.
void LabelRelabel(benchmark::State& state) {
  RuntimeOptions o;
  o.headless = true;
  o.fixedDt = 1.0f / 60.0f;
  o.dataDir = "/tmp/cubedrive-bench";
  Runtime rt(o);
  GameObject* go = rt.scene().CreateObject("Label");
  auto* label = go->AddComponent<TextLabel>();
  const char* numbers[] = {"12.3K", "12.2K", "12.1K", "12K", "11.9K", "999", "1.2M", "47"};
  size_t i = 0;
  for (auto _ : state) {
    label->SetText(numbers[i++ % 8]);
    benchmark::DoNotOptimize(label->layout().glyphs.data());
  }
}
BENCHMARK(LabelRelabel);

}  // namespace

BENCHMARK_MAIN();
