// The runtime's vertical-sync count and frame rate reach the backend, and
// frames without vertical sync are paced to the target rate.
#include "platform/app/frame_pacer.h"
#include "platform/runtime/runtime.h"
#include <gtest/gtest.h>

using namespace rt;

namespace {

// A backend whose clock moves only when the loop sleeps or a frame "works".
class FakeBackend : public Backend {
public:
    const char* name() const override { return "fake"; }
    bool headless() const override { return true; }
    void pollEvents() override {}
    void swapBuffers() override {}
    void setVsync(bool on) override {
        vsyncCalls.push_back(on);
        vsync_ = on && vsyncWorks;
    }
    bool vsync() const override { return vsync_; }
    int drawableWidth() const override { return 540; }
    int drawableHeight() const override { return 960; }
    double seconds() const override { return now; }
    void sleepSeconds(double s) override {
        slept.push_back(s);
        now += s;
    }

    double now = 100;
    bool vsyncWorks = true;
    bool vsync_ = true;
    std::vector<bool> vsyncCalls;
    std::vector<double> slept;
};

class FramePacerTest : public ::testing::Test {
protected:
    void SetUp() override { runtime = &Runtime::create({}); }
    void TearDown() override { Runtime::shutdown(); }
    // One frame of the loop: settings before the swap, then `work` seconds, then pacing.
    void frame(FramePacer& pacer, double work) {
        pacer.applySettings(*runtime);
        backend.now += work;
        pacer.pace(*runtime);
    }
    Runtime* runtime = nullptr;
    FakeBackend backend;
};

TEST_F(FramePacerTest, VSyncChangesReachTheBackendOnce) {
    FramePacer pacer(backend, runtime->vSyncCount());
    frame(pacer, 0);
    EXPECT_TRUE(backend.vsyncCalls.empty());
    runtime->setVSyncCount(0);
    frame(pacer, 0);
    frame(pacer, 0);
    runtime->setVSyncCount(2);
    frame(pacer, 0);
    EXPECT_EQ(backend.vsyncCalls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(backend.vsync());
}

TEST_F(FramePacerTest, WithoutVSyncFramesKeepTheTargetRate) {
    FramePacer pacer(backend, runtime->vSyncCount());
    runtime->setVSyncCount(0);
    runtime->setTargetFrameRate(60);
    frame(pacer, 0.005);
    double start = backend.now;
    for (int i = 0; i < 60; ++i) frame(pacer, 0.005);
    EXPECT_NEAR(backend.now - start, 1.0, 1e-6);
    // A long frame is not caught up on by skipping the sleeps of the next ones.
    frame(pacer, 0.1);
    backend.slept.clear();
    frame(pacer, 0.005);
    ASSERT_EQ(backend.slept.size(), 1u);
    EXPECT_NEAR(backend.slept[0], 1.0 / 60 - 0.005, 1e-6);
}

TEST_F(FramePacerTest, NoSleepWhileVSyncPacesOrNoRateIsSet) {
    FramePacer pacer(backend, runtime->vSyncCount());
    runtime->setTargetFrameRate(60);
    for (int i = 0; i < 5; ++i) frame(pacer, 0.001);  // vsync on
    runtime->setVSyncCount(0);
    runtime->setTargetFrameRate(-1);
    for (int i = 0; i < 5; ++i) frame(pacer, 0.001);
    EXPECT_TRUE(backend.slept.empty());
    // A surface that refuses vsync is paced like one with vsync off.
    backend.vsyncWorks = false;
    runtime->setVSyncCount(1);
    runtime->setTargetFrameRate(30);
    frame(pacer, 0.001);
    frame(pacer, 0.001);
    EXPECT_FALSE(backend.slept.empty());
}

} // namespace
