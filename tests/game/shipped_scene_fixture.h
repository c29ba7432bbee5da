// The shipped scenes on the null renderer with a temporary data folder,
// driven through the scripted input device.
#pragma once
#include "temp_dir.h"
#include "game/ui/screen_points.h"
#include "platform/input/scripted_input.h"
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/storage/storage.h"
#include <filesystem>
#include <gtest/gtest.h>

class ShippedSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Graphics::useNullDevice();
        rt::Graphics::setScreenSize(540, 960);
        rt::Runtime::create({.fixedStep = true});
        dir = jrtest::makeTempDir("shipped-scene");
        rt::Storage::setDataPath(dir);
    }
    void TearDown() override {
        rt::Runtime::shutdown();
        rt::Storage::setDataPath("");
        std::filesystem::remove_all(dir);
        rt::Log::setStderrEnabled(true);
    }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    static void tapObject(const std::string& name) {
        rt::ScriptedInput::instance().tap(screenPointOf(name));
        tick(3);
    }

    std::string dir;
};
