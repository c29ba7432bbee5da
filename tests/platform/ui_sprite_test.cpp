// Flipbook sheets: frames in reading order, and frames named by path in documents.
#include "platform/assets/assets.h"
#include "platform/image/image_io.h"
#include "platform/render/graphics.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/sprite.h"
#include "temp_dir.h"
#include <filesystem>
#include <gtest/gtest.h>

using namespace rt;

namespace {

// Every test gets a fresh temporary directory with one generated sheet in it, and the asset root
// points there, so "sheet.png" resolves to that image. Teardown clears the root and shuts the
// runtime down before it deletes the directory.
class UiSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Graphics::useNullDevice();
        Runtime::create({.fixedStep = true});
        dir = jrtest::makeTempDir("sprites");
        // Four bytes per pixel, all 255. The image is plain white because the tests compare
        // rectangles and identities, not colours.
        std::vector<uint8_t> px(40 * 20 * 4, 255);
        writePng(dir + "/sheet.png", 40, 20, px.data());
        Assets::setRoot(dir);
    }
    void TearDown() override {
        Assets::setRoot("");
        Runtime::shutdown();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

void expectRect(const Rect& r, const Rect& want) {
    EXPECT_FLOAT_EQ(r.x, want.x);
    EXPECT_FLOAT_EQ(r.y, want.y);
    EXPECT_FLOAT_EQ(r.width, want.width);
    EXPECT_FLOAT_EQ(r.height, want.height);
}

TEST_F(UiSpriteTest, SheetFramesInReadingOrder) {
    auto sheet = Sprite::load("sheet.png");
    auto frames = Sprite::grid(sheet->texture(), 4, 2);
    ASSERT_EQ(frames.size(), 8u);
    // Rectangles count y from the bottom while frames count from the top. Cells are 40/4 = 10 by
    // 20/2 = 10, so frame 0 sits at y = 10, and frame 5 (row 1, column 1) at x = 10, y = 0.
    expectRect(frames[0]->rect(), {0, 10, 10, 10});   // top-left
    expectRect(frames[3]->rect(), {30, 10, 10, 10});
    expectRect(frames[5]->rect(), {10, 0, 10, 10});   // second row
    // The name reads columns x rows / index, the index counting from 0.
    auto named = Sprite::load("sheet.png#4x2/5");
    expectRect(named->rect(), frames[5]->rect());
    EXPECT_EQ(named->texture(), sheet->texture());
    EXPECT_EQ(Sprite::load("sheet.png#4x2/5"), named);  // shared by path
}

TEST_F(UiSpriteTest, BadFrameNamesAreContentErrors) {
    // In order: an index one past the last of 4 * 2 = 8 frames, no index, zero columns, a letter
    // after the index, and a file that does not exist.
    for (const char* bad : {"sheet.png#4x2/8", "sheet.png#4x2", "sheet.png#0x2/0", "sheet.png#4x2/1z", "missing.png#2x2/0"}) {
        try {
            Sprite::load(bad);
            ADD_FAILURE() << "loaded " << bad;
        } catch (const DocumentError& e) {
            // Seven characters give "sheet.p" or "missing", enough to show that the message names
            // the file.
            EXPECT_NE(std::string(e.what()).find(std::string(bad).substr(0, 7)), std::string::npos) << e.what();
        }
    }
}

} // namespace
