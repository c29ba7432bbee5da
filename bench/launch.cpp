// Launch to first frame: the game started headless with `--frames 1`, timed from
// the spawn until it has drawn its first frame and exited (so the close-down is
// in the figure too). One untimed launch first warms the shader cache and the
// page cache, as a player's second start would find them.
//   build/release/bench/bench_launch
#include "temp_dir.h"
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Runs the game once to the end of its first frame; throws when it fails.
void launchOnce(const std::string& dataDir) {
    std::vector<std::string> args{JR_GAME_EXE, "--headless", "--frames", "1", "--data-dir", dataDir};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error(std::string("cannot start ") + JR_GAME_EXE);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string(JR_GAME_EXE) + " --headless --frames 1 failed");
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
    const std::string dataDir = jrtest::makeTempDir("bench-launch") + "/data";
    try {
        launchOnce(dataDir);
        for (auto _ : state) launchOnce(dataDir);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
