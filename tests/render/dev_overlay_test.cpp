// The desktop developer overlay on the real GLES renderer: F1 reaches it and
// not the game, it draws over the finished frame, and the game's frames look
// the same afterwards (the overlay puts back the GL state it changed).
#if JR_DEV_OVERLAY
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/devui/dev_overlay.h"
#include "platform/log/log.h"
#include "render_fixture.h"
#include <SDL2/SDL.h>
#include <imgui.h>

using namespace rt;

namespace {

const Color kSky{0.55f, 0.8f, 1.0f, 1};

class DevOverlayTest : public test::GlFixture {
protected:
    std::pair<int, int> surfaceSize() const override { return {270, 480}; }
    void SetUp() override {
        Log::setStderrEnabled(false);
        GlFixture::SetUp();
        // A still frame that uses depth, culling and blending: a lit cube behind a half-clear panel.
        auto& camera = GameObject::create("Main Camera");
        camera.setTag("MainCamera");
        camera.transform().setPosition({0, 0, -4});
        camera.addComponent<Camera>();
        GameObject::create("Sun").addComponent<Light>();
        auto& cube = GameObject::create("Cube");
        cube.transform().setRotation(Quaternion::euler(30, 40, 0));
        cube.addComponent<MeshFilter>().setSharedMesh(Mesh::createCube());
        auto red = Material::create("Lit");
        red->setColor(Color(1, 0.1f, 0.1f));
        cube.addComponent<MeshRenderer>().setSharedMaterial(red);
        auto& canvas = GameObject::create("Canvas");
        canvas.addComponent<Canvas>();
        auto& panel = GameObject::create("Panel");
        panel.transform().setParent(&canvas.transform(), false);
        panel.addComponent<RectTransform>().setAnchors({0, 0}, {1, 0.3f});
        panel.addComponent<Image>().setColor(Color(0, 0, 0.5f, 0.5f));
    }
    void TearDown() override {
        GlFixture::TearDown();
        Log::setStderrEnabled(true);
    }
    std::vector<uint8_t> frame(DevOverlay* overlay = nullptr) {
        Graphics::bindTarget(nullptr);
        Graphics::clear(true, true, kSky);
        Runtime::current().tick();
        if (overlay) overlay->render();
        return Graphics::readScreen();
    }
    static void pushKey(SDL_Keycode key, Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }
};

TEST_F(DevOverlayTest, F1ShowsItAndTheGameFrameIsUntouched) {
    DevOverlay overlay(*backend);
    overlay.addPanel([] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(120, 100));
        ImGui::Begin("probe");
        ImGui::Text("tuning");
        ImGui::End();
    });
    pushKey(SDLK_a, SDL_KEYDOWN);
    backend->pollEvents();
    ASSERT_EQ(backend->pendingEvents().size(), 1u);  // hidden: keys are the game's
    EXPECT_EQ(backend->pendingEvents()[0].key, "a");
    backend->takeEvents();

    const std::vector<uint8_t> before = frame();
    EXPECT_EQ(frame(), before) << "the screen is not still";
    pushKey(SDLK_F1, SDL_KEYDOWN);
    pushKey(SDLK_F1, SDL_KEYUP);
    backend->pollEvents();
    EXPECT_TRUE(backend->pendingEvents().empty());
    ASSERT_TRUE(overlay.visible());

    const std::vector<uint8_t> shown = frame(&overlay);
    // Its window covers the top-left corner (y counts from the bottom here) and nothing else.
    EXPECT_FALSE(test::near(pixel(shown, 60, 480 - 50), pixel(before, 60, 480 - 50), 0.05f));
    EXPECT_EQ(pixel(shown, 200, 100), pixel(before, 200, 100));

    // A press over its window is the overlay's, with its release; one beside it is the game's,
    // even when the pointer moved out of the window in the same batch of events.
    auto mouse = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    };
    mouse(SDL_MOUSEMOTION, 60, 50);
    mouse(SDL_MOUSEBUTTONDOWN, 60, 50);
    mouse(SDL_MOUSEBUTTONUP, 200, 400);
    backend->pollEvents();
    EXPECT_TRUE(backend->pendingEvents().empty());
    mouse(SDL_MOUSEMOTION, 200, 400);
    mouse(SDL_MOUSEBUTTONDOWN, 200, 400);
    backend->pollEvents();
    auto events = backend->takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, BackendEvent::Type::PointerDown);

    overlay.setVisible(false);
    EXPECT_EQ(frame(), before);
}

} // namespace
#endif
