// The colour-blind switch of the settings: kept on the device and applied to
// every gate silhouette at once.
#include "null_runtime.h"
#include "temp_dir.h"

#include "framework/ui/popup_manager.h"
#include "game/app/color_blind_cues.h"
#include "game/jelly/jelly_projection.h"
#include "game/shared/accessibility.h"
#include "game/ui/ui_settings.h"
#include "platform/assets/assets.h"
#include "platform/assets/document.h"
#include "platform/render/material.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/storage.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Gives each test its own storage directory, so a stored switch cannot leak into another test.
class ColorBlindTest : public NullRuntimeTest {
protected:
    void SetUp() override {
        NullRuntimeTest::SetUp();
        dir = jrtest::makeTempDir("colorblind");
        rt::Storage::setDataPath(dir);
    }
    void TearDown() override {
        // The base fixture goes down while the path still points at the temporary directory; the
        // path is then reset before the directory is deleted.
        NullRuntimeTest::TearDown();
        rt::Storage::setDataPath("");
        std::filesystem::remove_all(dir);
    }
    // Builds one gate silhouette by filling its fields by hand. The renderer and both colours are
    // set before setCanPass, which leaves it in the passable state, so its material can later be
    // compared with the passable colour.
    JellyProjection& silhouette() {
        auto& object = rt::GameObject::create("Projection");
        auto* renderer = &object.addComponent<rt::MeshRenderer>();
        renderer->setSharedMaterial(rt::Material::create("Unlit"));
        auto& projection = object.addComponent<JellyProjection>();
        projection._meshRenderer = renderer;
        projection._passableColor = {0.3f, 1, 0.4f, 1};
        projection._blockingColor = {1, 0.2f, 0.3f, 1};
        projection.setCanPass(true);
        return projection;
    }
    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) rt::Runtime::current().tick();
    }
    std::string dir;
};

TEST_F(ColorBlindTest, TheSwitchRecoloursTheSilhouettesAndIsKept) {
    JellyProjection& projection = silhouette();
    rt::GameObject::create("Cues").addComponent<ColorBlindCues>();
    // The popup is opened by its id below, so an instance has to exist first.
    rt::instantiate(*rt::Assets::load<rt::Template>("templates/ui/settings_popup"));
    tick();
    TolvarLib::PopupManager::instance()->Show(UISettingsPopup::POPUP_ID);
    tick(30);
    auto* popup = rt::findObjectsOfType<UISettingsPopup>(true).front();
    ASSERT_NE(popup->colorBlindButton(), nullptr);
    EXPECT_FALSE(popup->colorBlindButton()->state());

    // Clicking the button instead of setting the preference tests the whole path: button, stored
    // value, cues component, silhouette.
    popup->colorBlindButton()->onButtonClick();
    tick();
    EXPECT_TRUE(projection.safePalette());
    // Told apart by brightness as well as by hue.
    const rt::Color pass = projection.passableColor(), block = projection.blockingColor();
    // Weighted brightness in which green counts most. The ordinary colours set in silhouette()
    // would give about 0.81 for passable and 0.38 for blocking.
    auto luminance = [](rt::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    EXPECT_GT(luminance(pass), 2 * luminance(block));
    // The material itself must be repainted; a changed palette flag alone would not show on
    // screen.
    EXPECT_EQ(projection.meshRenderer()->material()->color(), pass);

    rt::KeyValueStore::reload();  // as after a restart
    EXPECT_TRUE(Accessibility::colorBlindCues());
    // The way back is checked too, including the reload, so a switch that stored only the on state
    // would fail.
    popup->colorBlindButton()->onButtonClick();
    tick();
    EXPECT_FALSE(projection.safePalette());
    rt::KeyValueStore::reload();
    EXPECT_FALSE(Accessibility::colorBlindCues());
}

} // namespace
