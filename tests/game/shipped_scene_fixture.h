// The shipped scenes on the null renderer with a temporary data folder,
// driven through the scripted input device.
#pragma once
#include "temp_dir.h"
#include "null_runtime.h"
#include "game/ui/screen_points.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/storage/storage.h"
#include <filesystem>
#include <gtest/gtest.h>

// Storage points at a fresh folder for each test, so a test neither reads nor leaves behind saves
// of another.
class ShippedSceneTest : public NullRuntimeTest {
protected:
    void SetUp() override {
        NullRuntimeTest::SetUp();
        dir = jrtest::makeTempDir("shipped-scene");
        rt::Storage::setDataPath(dir);
    }
    void TearDown() override {
        // The base tear-down runs while the data path still points at the temporary folder; the
        // path is cleared and the folder deleted after it.
        NullRuntimeTest::TearDown();
        rt::Storage::setDataPath("");
        std::filesystem::remove_all(dir);
    }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    // The named object must be showing, since its screen point is worked out before any frame
    // runs.
    static void tapObject(const std::string& name) {
        rt::ScriptedInput::instance().tap(screenPointOf(name));
        tick(3);
    }

    std::string dir;
};
