/*
 * Drives coroutine routines through a runtime whose frames advance when a test calls tick, and
 * compares the frame numbers at which they resume. The small routines report through pointers to
 * locals of the test, so such a local must outlive the routine or the runtime must be shut down
 * first. A routine belongs to the host component it was started on. Starting one runs it up to its
 * first wait before the call returns, which is why frame 0 appears in expected values without a
 * tick.
 */
#include "platform/log/log.h"
#include "platform/routines/routine.h"
#include "platform/scene/game_object.h"
#include <gtest/gtest.h>
#include <stdexcept>

using namespace rt;

namespace {

struct Host : Component {};

// Counts how many routine frames have been freed.
struct Guard {
    int* freed;
    // Lives as a local inside a coroutine, so it counts a body that ran out or threw as well as a
    // suspended one whose frame was destroyed.
    ~Guard() { ++*freed; }
};

Routine recordFrames(std::vector<int>* frames, int waits) {
    frames->push_back(Time::frameCount());
    for (int i = 0; i < waits; ++i) {
        co_await nextFrame();
        frames->push_back(Time::frameCount());
    }
}

// Has no end of its own: g is destroyed when the routine is stopped at the wait. The counter rises
// once at the start and once per resumed frame, so two ticks give 3.
Routine everyFrame(int* counter, int* freed) {
    Guard g{freed};
    while (true) {
        ++*counter;
        co_await nextFrame();
    }
}

Routine waitThen(detail::WaitAwaiter wait, int* resumedAt) {
    co_await std::move(wait);
    *resumedAt = Time::frameCount();
}

// Starts a routine from its first update.
struct Starter : Component {
    std::vector<int> frames;
    void update() override {
        // The routine records a frame inside startRoutine, so frames is no longer empty at the
        // next update and no second routine starts.
        if (frames.empty()) startRoutine(*this, recordFrames(&frames, 1));
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderrEnabled(false);
        Runtime::create({.fixedStep = true});
        host = &GameObject::create("host").addComponent<Host>();
    }
    void TearDown() override {
        Runtime::shutdown();
        Log::setStderrEnabled(true);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) Runtime::current().tick();
    }
    Host* host = nullptr;
};

} // namespace

TEST_F(RoutineTest, RunsAtOnceThenOncePerFrame) {
    std::vector<int> frames;
    RoutineHandle h = startRoutine(*host, recordFrames(&frames, 3));
    EXPECT_EQ(frames, (std::vector<int>{0}));
    EXPECT_TRUE(h.running());
    ticks(4);
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(h.done());

    // Started during update: the frame wait ends in the next frame, not this one.
    auto& s = GameObject::create("s").addComponent<Starter>();
    ticks(3);  // frame 5 runs s.start and the first update
    EXPECT_EQ(s.frames, (std::vector<int>{5, 6}));
}

TEST_F(RoutineTest, WaitsEndAtTheFirstFrameWhoseTimeReachesThem) {
    struct Case {
        const char* name;
        detail::WaitAwaiter wait;
        float timeScale;
        int frame;
    };
    std::vector<Case> cases;
    // A tick adds 1/60 s, so game time needs seconds * 60 / scale frames: 1 s at scale 0.5 takes
    // 120. Real time ignores the scale, so 0.5 s takes 30 even at 0. A zero wait still costs one
    // frame.
    cases.push_back({"1 s game time", waitSeconds(1), 1, 60});
    cases.push_back({"1 s game time at half speed", waitSeconds(1), 0.5f, 120});
    cases.push_back({"0.5 s real time, paused", waitRealSeconds(0.5f), 0, 30});
    cases.push_back({"zero seconds", waitSeconds(0), 1, 1});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::create({.fixedStep = true});
        Time::setTimeScale(c.timeScale);
        auto& h = GameObject::create("h").addComponent<Host>();
        int at = -1;
        startRoutine(h, waitThen(std::move(c.wait), &at));
        // The limit of 200 lies above the longest case, 120, so a wait that does not end leaves -1
        // instead of looping forever.
        for (int f = 1; f <= 200 && at < 0; ++f) Runtime::current().tick();
        EXPECT_EQ(at, c.frame);
    }
    // Paused game time never ends a game-time wait.
    int at = -1;
    startRoutine(GameObject::create("p").addComponent<Host>(), waitThen(waitSeconds(0.1f), &at));
    // The last case left the scale at 1. From here 100 ticks pass, about 1.67 s of real time,
    // without bringing the 0.1 s any closer.
    Time::setTimeScale(0);
    ticks(100);
    EXPECT_EQ(at, -1);
}

TEST_F(RoutineTest, ConditionWaitsAreTestedEveryFrame) {
    bool flag = false;
    int untilAt = -1, whileAt = -1;
    startRoutine(*host, waitThen(waitUntil([&] { return flag; }), &untilAt));
    startRoutine(*host, waitThen(waitWhile([&] { return !flag; }), &whileAt));
    ticks(4);
    // Set between frames 4 and 5, so both waits, with their opposite conditions, first see the
    // change in frame 5.
    flag = true;
    ticks(1);
    EXPECT_EQ(untilAt, 5);
    EXPECT_EQ(whileAt, 5);
}

TEST_F(RoutineTest, StopByHandleFreesTheFrame) {
    int counter = 0, freed = 0;
    RoutineHandle h = startRoutine(*host, everyFrame(&counter, &freed));
    ticks(2);
    EXPECT_EQ(counter, 3);
    stopRoutine(h);
    EXPECT_TRUE(h.done());
    EXPECT_EQ(freed, 1);
    ticks(3);
    EXPECT_EQ(counter, 3);
    stopRoutine(h);  // again: nothing
    EXPECT_EQ(Runtime::current().system<RoutineScheduler>().count(), 0);
}

TEST_F(RoutineTest, HostGoingAwayStopsItsRoutines) {
    struct Case {
        const char* name;
        void (*act)(Host&);
    };
    const Case cases[] = {
        {"component disabled", [](Host& h) { h.setEnabled(false); }},
        {"object deactivated", [](Host& h) { h.gameObject().setActive(false); }},
        {"object destroyed", [](Host& h) { destroy(h.gameObject()); }},
        {"component destroyed now", [](Host& h) { destroyImmediate(h); }},
        {"stopAllRoutines", [](Host& h) { stopAllRoutines(h); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::create({.fixedStep = true});
        auto& go = GameObject::create("h");
        auto& h = go.addComponent<Host>();
        auto& other = GameObject::create("o").addComponent<Host>();
        int counter = 0, freed = 0, otherCounter = 0, otherFreed = 0;
        RoutineHandle a = startRoutine(h, everyFrame(&counter, &freed));
        startRoutine(h, everyFrame(&counter, &freed));
        startRoutine(other, everyFrame(&otherCounter, &otherFreed));
        // Two routines share the counter: 2 from the starts and 2 from this tick make 4, and one
        // more frame makes the bound of 6. The other host gets 1 + 1 + 3 = 5.
        ticks(1);
        // Taken before the act, because go and h may refer to destroyed objects afterwards. The
        // refs tell which cases still have a host to revive.
        Ref<GameObject> goRef(&go);
        Ref<Host> hRef(&h);
        c.act(h);
        ticks(3);
        EXPECT_EQ(freed, 2);
        EXPECT_TRUE(a.done());
        EXPECT_LE(counter, 6);  // a deferred destroy lets one more frame run
        EXPECT_EQ(otherCounter, 5);
        EXPECT_EQ(otherFreed, 0);
        if (goRef && hRef) {
            // Coming back does not bring the routines back.
            h.setEnabled(true);
            go.setActive(true);
            int before = counter;
            ticks(2);
            EXPECT_EQ(counter, before);
        }
        Runtime::shutdown();  // the routines left point at this iteration's counters
    }
}

namespace {

Routine inner(std::vector<std::string>* log, int* freed, bool fail) {
    Guard g{freed};
    log->push_back("inner start " + std::to_string(Time::frameCount()));
    co_await nextFrame();
    co_await nextFrame();
    if (fail) throw std::runtime_error("inner failed");
    log->push_back("inner end " + std::to_string(Time::frameCount()));
}

Routine outer(std::vector<std::string>* log, int* freed, bool fail) {
    Guard g{freed};
    log->push_back("outer start");
    try {
        // Runs inner at once up to its first wait. When inner ends or throws, control returns here
        // within the same frame, hence "inner end 2" and "outer after 2".
        co_await inner(log, freed, fail);
    } catch (const std::exception& e) {
        log->push_back(std::string("caught ") + e.what());
    }
    log->push_back("outer after " + std::to_string(Time::frameCount()));
    co_await nextFrame();
    log->push_back("outer end " + std::to_string(Time::frameCount()));
}

} // namespace

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndInsideTheParent) {
    std::vector<std::string> log;
    int freed = 0;
    RoutineHandle h = startRoutine(*host, outer(&log, &freed, false));
    ticks(4);
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start 0", "inner end 2", "outer after 2",
                                             "outer end 3"}));
    EXPECT_EQ(freed, 2);
    EXPECT_TRUE(h.done());

    log.clear();
    // Frame 4 is current after the four ticks above: inner throws at its second resume, in frame
    // 6, and outer goes on to end in 7.
    startRoutine(*host, outer(&log, &freed, true));
    ticks(3);
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start 4", "caught inner failed",
                                             "outer after 6", "outer end 7"}));

    // Stopping the parent while the nested one waits frees both.
    freed = 0;
    log.clear();
    RoutineHandle p = startRoutine(*host, outer(&log, &freed, false));
    ticks(1);
    p.stop();
    EXPECT_EQ(freed, 2);
    ticks(3);
    EXPECT_EQ(log.size(), 2u);
}

namespace {

Routine disableHostThenWait(Host* h, int* steps, int* freed) {
    Guard g{freed};
    ++*steps;
    h->setEnabled(false);  // stops this very routine
    // The routine is still executing when its host stops it, so it runs on to this wait and ends
    // there; the second increment is not reached.
    co_await nextFrame();
    ++*steps;
}

Routine failing(int* freed) {
    Guard g{freed};
    co_await nextFrame();
    throw std::runtime_error("boom");
}

} // namespace

TEST_F(RoutineTest, RoutineThatStopsItselfEndsAtItsNextWait) {
    int steps = 0, freed = 0;
    RoutineHandle h = startRoutine(*host, disableHostThenWait(host, &steps, &freed));
    EXPECT_TRUE(h.done());
    EXPECT_EQ(freed, 1);
    ticks(2);
    EXPECT_EQ(steps, 1);
}

TEST_F(RoutineTest, RefusedOnInactiveHostAndFailuresAreLogged) {
    LogCapture capture;
    host->setEnabled(false);
    std::vector<int> frames;
    RoutineHandle h = startRoutine(*host, recordFrames(&frames, 1));
    EXPECT_TRUE(h.done());
    // The body pushes a frame as its first act, so an empty vector proves that a refused routine
    // did not run at all.
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(capture.contains(LogLevel::Error, "[RoutineScheduler::startRoutine] Routine refused: 'host' is "
                                                      "inactive or its component is disabled"));

    host->setEnabled(true);
    int freed = 0;
    startRoutine(*host, failing(&freed));
    // The first tick meets the exception and the second still goes through, so a failed routine
    // does not break the frame loop.
    ticks(2);
    EXPECT_EQ(freed, 1);
    EXPECT_TRUE(capture.contains(LogLevel::Error, "[RoutineScheduler::resume] Routine failed: boom"));
}
