// Headless GLES fixture: SDL's offscreen driver on Mesa llvmpipe, a GL device,
// a fresh runtime with the fixed step. No display is needed.
#pragma once
#include <tuple>
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/gl/gl_device.h"
#include "platform/render/camera.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include <gtest/gtest.h>
#include <memory>

namespace rt::test {

class GlFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 135, kHeight = 240;  // portrait, a quarter of 540x960

    // The offscreen surface's size; fixtures that need the full phone size override it.
    virtual std::pair<int, int> surfaceSize() const { return {kWidth, kHeight}; }

    void SetUp() override {
        BackendConfig cfg;
        cfg.headless = true;
        std::tie(cfg.width, cfg.height) = surfaceSize();
        backend = std::make_unique<SdlBackend>(cfg);
        Graphics::setDevice(std::make_unique<GlDevice>());
        Graphics::setScreenSize(backend->drawableWidth(), backend->drawableHeight());
        RenderSettings::reset();
        Runtime::create({.fixedStep = true});
    }
    void TearDown() override {
        Runtime::shutdown();
        RenderSettings::reset();
        // GL objects go while the context still exists.
        Graphics::useNullDevice();
        backend.reset();
    }

    // The back buffer pixel at (x, y from the bottom) as a colour.
    static Color pixel(const std::vector<uint8_t>& px, int x, int y) {
        size_t i = (size_t(y) * size_t(Graphics::screenWidth()) + size_t(x)) * 4;
        return Color::from8(px[i], px[i + 1], px[i + 2], px[i + 3]);
    }

    // The scene's main camera, at position and looking along +z.
    static Camera& mainCamera(Vector3 position) {
        auto& obj = GameObject::create("Main Camera");
        obj.setTag("MainCamera");
        obj.transform().setPosition(position);
        return obj.addComponent<Camera>();
    }

    std::unique_ptr<SdlBackend> backend;
};

inline ::testing::AssertionResult near(Color a, Color b, float tol = 0.03f) {
    if (std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " is not within " << tol << " of " << b;
}

} // namespace rt::test
