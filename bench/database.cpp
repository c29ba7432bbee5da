// saveGame of the progress and game-state records with durable writes
// (write temporary, flush, rename, flush folder), per save.
//   build/release/bench/bench_database
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "framework/data/data_so.h"
#include "framework/data/database.h"
#include "framework/data/game_state_so.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"

namespace fs = std::filesystem;

// Times one saveGame call that stores two records, DataSO and GameStateSO, in a throwaway folder.
// The storage path is set before the Database component exists, and the records are handed over
// before it is switched on. The loop then changes the money and saves.
static void BM_SaveGameTwoRecords(benchmark::State& st) {
    rt::Log::setStderrEnabled(false);
    rt::Runtime::create({.fixedStep = true});
    std::string pattern = (fs::temp_directory_path() / "jr-bench-db-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        st.SkipWithError("cannot make a temporary folder");
        return;
    }
    rt::Storage::setDataPath(pattern);
    auto data = std::make_shared<DataSO>();
    data->version = 100000;
    auto& object = rt::GameObject::create("Database");
    // Kept inactive so that activation finds the records already in saveData().
    object.setActive(false);
    auto& db = object.addComponent<TolvarLib::Database>();
    db.saveData() = {data, std::make_shared<GameStateSO>()};
    object.setActive(true);  // first installation writes both files once
    for (auto _ : st) {
        // Gives each save a changed value to write.
        data->money++;
        db.saveGame();
    }
    st.SetItemsProcessed(st.iterations());
    // The runtime ends before its data folder is deleted.
    rt::Runtime::shutdown();
    rt::Storage::setDataPath("");
    fs::remove_all(pattern);
}
BENCHMARK(BM_SaveGameTwoRecords)->Unit(benchmark::kMicrosecond);

// Start-up reading a progress file that also holds N keys the record does not have:
// the time should grow with N, not with its square.
//   build/release/bench/bench_database --benchmark_filter=UnknownKeys
static void BM_LoadProgressWithUnknownKeys(benchmark::State& st) {
    rt::Log::setStderrEnabled(false);
    std::string text = R"({"level":4,"money":0,"version":100000)";
    for (int64_t i = 0; i < st.range(0); ++i) text += ",\"unknown_" + std::to_string(i) + "\":" + std::to_string(i);
    text += "}";
    for (auto _ : st) {
        DataSO data;
        data.version = 100000;
        TolvarLib::readStoredText(text, data, "'bench'");
        benchmark::DoNotOptimize(data.level);
    }
    st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_LoadProgressWithUnknownKeys)->RangeMultiplier(4)->Range(10000, 160000)->Unit(benchmark::kMillisecond)->Complexity();
