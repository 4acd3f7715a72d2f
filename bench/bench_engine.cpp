// Engine core costs: instantiating templates and walking components.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/Analytics.h"
#include "engine/Assets.h"
#include "engine/FileSystem.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/Template.h"

using namespace Engine;

namespace {

class Spinner : public Component {
 public:
  float angle = 0;
  float speed = 1;
  Ref<Transform> pivot;
  void Update() override { angle += speed * 0.016f; }
  static void Reflect(ClassBuilder<Spinner>& b) { b.Field("speed", &Spinner::speed).Field("pivot", &Spinner::pivot); }
};
CD_REGISTER_COMPONENT(Spinner);

class Idle : public Component {};

RuntimeOptions Headless() {
  RuntimeOptions o;
  o.headless = true;
  o.fixedDt = 1.0f / 60.0f;
  o.dataDir = "/tmp/cubedrive-bench";
  return o;
}

// A template of 50 objects: a root with 7 groups of 7 children, each with a
// component holding a reference inside the tree.
std::string FiftyObjectTemplate() {
  std::string groups;
  for (int g = 0; g < 7; ++g) {
    std::string kids;
    for (int k = 0; k < 7; ++k) {
      kids += std::string(k ? "," : "") + R"({"name": "K)" + std::to_string(k) + R"(", "position": [)" +
              std::to_string(k) + R"(, 0, 0], "components": [{"type": "Spinner", "speed": 2, "pivot": "G)" +
              std::to_string(g) + R"("}]})";
    }
    groups += std::string(g ? "," : "") + R"({"name": "G)" + std::to_string(g) + R"(", "children": [)" + kids + "]}";
  }
  return R"({"name": "Root", "components": [{"type": "Spinner"}], "children": [)" + groups + "]}";
}

void BM_Instantiate50ObjectTemplate(benchmark::State& state) {
  Runtime rt(Headless());
  TemplateRef t(Assets::AddTemplate("Fifty", FiftyObjectTemplate()));
  for (auto _ : state) {
    GameObject* go = Instantiate(t);
    benchmark::DoNotOptimize(go);
    state.PauseTiming();
    rt.scene().DestroyImmediate(go);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 50);
  Assets::UnloadAll();
}
BENCHMARK(BM_Instantiate50ObjectTemplate);

// One frame of the loop with N components that update (and N idle ones that
// must cost nothing).
void BM_FrameWith10kComponents(benchmark::State& state) {
  Runtime rt(Headless());
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    GameObject* go = rt.scene().CreateObject("o");
    go->AddComponent<Spinner>();
    go->AddComponent<Idle>();
  }
  rt.Tick(1.0f / 60.0f);
  for (auto _ : state) rt.Tick(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWith10kComponents)->Arg(10000);

}  // namespace

// One analytics event reported and sent, as the game does for each power-up
// gained, with the events file already holding `range(0)` KiB.
void BM_AnalyticsSend(benchmark::State& state) {
  const std::string dir = (std::filesystem::temp_directory_path() / "cubedrive-bench-analytics").string();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/analytics.jsonl";
  const std::string line = "{\"event\":\"get_bonus\",\"params\":{\"bonus\":\"Shield\",\"level\":2,\"stage\":5}}\n";
  std::string text;
  while (text.size() + line.size() <= static_cast<size_t>(state.range(0)) * 1024) text += line;
  FileSystem::WriteTextAtomic(path, text);
  AnalyticsClient& client = AnalyticsClient::Instance();
  client.ResetForTests();
  client.SetFilePath(path);
  // A cap the file never reaches here, so every send is the common one.
  client.SetMaxFileBytes(64u << 20);
  const nlohmann::ordered_json params = {{"bonus", "Shield"}, {"level", 2}, {"stage", 5}};
  for (auto _ : state) {
    client.Report("get_bonus", params);
    if (!client.Send()) state.SkipWithError("send failed");
  }
  client.ResetForTests();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsSend)->Arg(0)->Arg(1024)->Arg(5120)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
