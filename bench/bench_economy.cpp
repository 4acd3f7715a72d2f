// Economy costs: a coin paid by a block hit (the hot path during a fight, with
// a listening counter), and a save of one record (every purchase and claim).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "data/CurrencyData.h"
#include "data/CurrencySO.h"
#include "data/ObjectSaver.h"
#include "engine/Assets.h"
#include "engine/FileSystem.h"
#include "engine/SaveFile.h"

using namespace Engine;

namespace {

// Creates the config subfolder along with its parents, and an existing folder is no error. All
// three benchmarks share this one path and delete the whole tree when they finish, so each must
// call this again before writing.
std::string TempDir() {
  std::string dir = (std::filesystem::temp_directory_path() / "cubedrive-bench-economy").string();
  std::filesystem::create_directories(dir + "/config");
  return dir;
}

// Stands in for an on-screen coin counter: it keeps only the new total, so the timed loop includes
// a real callback.
struct Counter {
  double shown = 0;
  void OnUpdate(double, double to) { shown = to; }
};

void BM_CoinFromABlockHit(benchmark::State& state) {
  const std::string dir = TempDir();
  {
    std::FILE* f = std::fopen((dir + "/config/Run.json").c_str(), "w");
    std::fputs(R"({"type": "CurrencySO", "_type": "Coin"})", f);
    // Closing flushes the text to disk, which has to happen before GetConfig looks for "Run" under
    // the root set below.
    std::fclose(f);
  }
  FileSystem::SetPersistentDataPath(dir + "/data-dir");
  Assets::SetRoots({dir});
  auto* run = Assets::GetConfig<Data::CurrencySO>("Run");
  run->Initialize();
  Counter counter;
  run->onUpdate().Subscribe(&counter, &Counter::OnUpdate);
  for (auto _ : state) {
    run->AddCoins(1.0f, Data::CoinChange::Notify);
    benchmark::DoNotOptimize(counter.shown);
  }
  // The subscription points at a local variable, so it is dropped before that goes out of scope,
  // and while the config object is still loaded.
  run->onUpdate().Unsubscribe(&counter, &Counter::OnUpdate);
  Assets::UnloadAll();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CoinFromABlockHit);

void BM_SaveOneRecord(benchmark::State& state) {
  const std::string dir = TempDir();
  FileSystem::SetPersistentDataPath(dir);
  Data::CurrencyData bank;
  const std::string file = Data::ObjectSaver::GetSavingPathFile<Data::CurrencyData>("Currency.TotalCoins");
  for (auto _ : state) {
    // The count grows by one per pass, so successive saves carry different contents.
    bank.Count += 1;
    benchmark::DoNotOptimize(SaveFile::Save("Currency.TotalCoins", bank, file));
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveOneRecord)->Unit(benchmark::kMicrosecond);

void BM_LoadOneRecord(benchmark::State& state) {
  const std::string dir = TempDir();
  FileSystem::SetPersistentDataPath(dir);
  Data::CurrencyData bank;
  bank.Count = 1000;
  const std::string file = Data::ObjectSaver::GetSavingPathFile<Data::CurrencyData>("Currency.TotalCoins");
  // Written once ahead of the loop, so the timing covers loading alone.
  SaveFile::Save("Currency.TotalCoins", bank, file);
  for (auto _ : state) benchmark::DoNotOptimize(SaveFile::Load("Currency.TotalCoins", file, Data::CurrencyData{}));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadOneRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
