// Saving survives being killed: a child process saves in a loop and is killed at
// random moments and right after each create, write and rename of a durable write.
// Every save file left behind is the old or the new record, whole, never older
// than one seen before, and the next start loads it.
#include "temp_dir.h"
#include "framework/data/base_scriptable_object.h"
#include "framework/data/data_so.h"
#include "framework/data/database.h"
#include "framework/data/game_state_so.h"
#include "framework/data/nrbf_string.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/storage/storage.h"
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace TolvarLib;
using rt::Storage;
namespace fs = std::filesystem;

namespace {

using Step = Storage::DurableStep;
Step gStopStep;
int gStopAfter = -1;  // steps of that kind to pass before the process kills itself

void stopAt(Step step) {
    if (step == gStopStep && gStopAfter-- == 0) ::raise(SIGKILL);
}

// The child: a database over the folder, saving ever higher levels until killed.
[[noreturn]] void saveForever(const std::string& dir) {
    rt::Log::setStderrEnabled(false);
    rt::Runtime::create({.fixedStep = true});
    Storage::setDataPath(dir);
    auto data = std::make_shared<DataSO>();
    data->version = 100000;
    auto state = std::make_shared<GameStateSO>();
    auto& object = rt::GameObject::create("Database");
    object.setActive(false);
    auto& db = object.addComponent<Database>();
    db.saveData() = {data, state};
    object.setActive(true);  // loads what the last child saved
    if (gStopAfter >= 0) Storage::setDurableStepHook(stopAt);
    for (;;) {
        data->level += 1;
        data->money = data->level * 3;  // fields that must agree in any whole record
        data->firstLaunchTime = int64_t(data->level) * 7;
        db.saveGame();
    }
}

struct Saved {
    int level, money;
    int64_t firstLaunch;
};

Saved readProgress(const std::string& file) {
    DataSO read;
    readJsonText(NrbfString::unwrap(Storage::readAllBytes(file)), read, file);
    return {read.level, read.money, read.firstLaunchTime};
}

// The first start writes the reset record (level 1, nothing else set).
bool whole(const Saved& s) {
    return (s.level == 1 && s.money == 0 && s.firstLaunch == 0) ||
           (s.money == s.level * 3 && s.firstLaunch == int64_t(s.level) * 7);
}

TEST(SaveCrash, KilledSavesLeaveTheOldOrTheNewRecord) {
    const std::string dir = jrtest::makeTempDir("savecrash");
    std::mt19937 random(20261224);
    struct Trial {
        int stopAfter;  // -1: killed from outside after a random delay
        Step step;
    };
    std::vector<Trial> trials;
    for (Step s : {Step::Created, Step::Written, Step::Renamed})
        for (int n : {0, 1, 5}) trials.push_back({n, s});
    for (int i = 0; i < 30; ++i) trials.push_back({-1, Step::Created});
    std::shuffle(trials.begin(), trials.end(), random);

    int lastLevel = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (size_t t = 0; t < trials.size() && std::chrono::steady_clock::now() < deadline; ++t) {
        SCOPED_TRACE("trial " + std::to_string(t));
        gStopStep = trials[t].step;
        gStopAfter = trials[t].stopAfter;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) saveForever(dir);
        // Stopped at its step, or killed from outside within 40 ms; never left running.
        auto waitFor = std::chrono::milliseconds(gStopAfter >= 0 ? 5000 : std::uniform_int_distribution<int>(0, 40)(random));
        int status = 0;
        auto until = std::chrono::steady_clock::now() + waitFor;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        if (gStopAfter >= 0) EXPECT_LT(std::chrono::steady_clock::now(), until) << "the step was never reached";

        if (!fs::exists(dir + "/savedata/DataSO_0.sdata")) {
            EXPECT_EQ(lastLevel, 0) << "the save file disappeared";
            continue;
        }
        Saved s{};
        ASSERT_NO_THROW(s = readProgress(dir + "/savedata/DataSO_0.sdata"));
        EXPECT_TRUE(whole(s)) << "a torn record: level " << s.level << ", money " << s.money << ", first launch "
                              << s.firstLaunch;
        EXPECT_GE(s.level, lastLevel) << "the save went backward";
        lastLevel = s.level;
        // The second copy, when there is one, is whole too and not newer.
        if (const std::string backup = dir + "/savedata/DataSO_0.sdata.backup"; fs::exists(backup)) {
            Saved b{};
            ASSERT_NO_THROW(b = readProgress(backup));
            EXPECT_TRUE(whole(b)) << "a torn backup: level " << b.level;
            EXPECT_LE(b.level, s.level);
        }
        const std::string state = dir + "/savedata/GameStateSO_1.sdata";
        if (fs::exists(state)) EXPECT_EQ(NrbfString::unwrap(Storage::readAllBytes(state)), "{}");
    }
    EXPECT_GT(lastLevel, 1);
    // The leftovers of killed writes are temporaries only, and go at the next listing.
    Storage::listFiles(dir + "/savedata");
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(dir + "/savedata")) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"DataSO_0.sdata", "DataSO_0.sdata.backup", "GameStateSO_1.sdata",
                                              "GameStateSO_1.sdata.backup"}));
    fs::remove_all(dir);
}

} // namespace
