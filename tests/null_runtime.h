// A fresh runtime with the fixed step on the null renderer at the phone's
// size, log kept off the terminal: what logic tests of screens and scenes start from.
#pragma once
#include "platform/log/log.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include <gtest/gtest.h>

class NullRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Log::setStderrEnabled(false);
        rt::Graphics::useNullDevice();
        rt::Graphics::setScreenSize(540, 960);
        rt::Runtime::create({.fixedStep = true});
    }
    void TearDown() override {
        rt::Runtime::shutdown();
        rt::Log::setStderrEnabled(true);
    }
};
