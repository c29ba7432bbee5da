// Readers refuse what would exhaust the stack or memory before walking or decoding
// it: deeply nested documents, images over the size caps, formats the game does not ship.
#include "platform/assets/assets.h"
#include "platform/assets/document.h"
#include "platform/image/image_io.h"
#include "platform/runtime/runtime.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>

using namespace rt;

namespace {

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

void expectError(const std::function<void()>& read, const std::string& file, const std::string& message) {
    try {
        read();
        ADD_FAILURE() << file << ": no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
}

TEST(ReaderLimits, DeeplyNestedDocumentsAreContentErrors) {
    Runtime::create({.fixedStep = true});
    // Sizes that overflowed the stack of the release game.
    const size_t deep = 2'000'000, children = 200'000;
    expectError([&] { Template::fromText(repeat("[", deep), "deep.json"); }, "deep.json", "nest deeper than 256");
    const std::string scene = R"({"objects": [)" + repeat(R"({"children": [)", children) + repeat("]}", children) + "]}";
    expectError([&] { Assets::parseJson(scene, "scenes/Deep.json"); }, "scenes/Deep.json", "nest deeper than 256");
    // Brackets inside strings do not count; the limit itself still parses.
    EXPECT_NO_THROW(Assets::parseJson(R"({"a": ")" + repeat("[", 1000) + R"("})", "strings.json"));
    EXPECT_NO_THROW(Assets::parseJson(repeat("[", 256) + repeat("]", 256), "limit.json"));
    Runtime::shutdown();
}

TEST(ReaderLimits, ImagesOtherThanPngOrOverTheCapsAreRefused) {
    const uint8_t jpeg[] = {0xff, 0xd8, 0xff, 0xc4, 0x2f, 0x00, 0x00, 0xbb, 0x46};
    // RLE TGA header claiming 64256 x 4111 pixels.
    uint8_t tga[44] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0xfa, 0x0f, 0x10, 24, 0};
    std::memset(tga + 18, 0xff, sizeof tga - 18);
    uint8_t png[8 * 4 * 4];
    for (size_t i = 0; i < sizeof png; ++i) png[i] = uint8_t(i * 7);
    std::vector<uint8_t> good = encodePng(8, 4, png);
    std::vector<uint8_t> huge = good;
    huge[16] = 0x00, huge[17] = 0x00, huge[18] = 0x23, huge[19] = 0x28;  // IHDR width 9000
    expectError([&] { decodeImage(jpeg, sizeof jpeg, "bad.jpg"); }, "bad.jpg", "not a PNG file");
    expectError([&] { decodeImage(tga, sizeof tga, "bomb.tga"); }, "bomb.tga", "not a PNG file");
    expectError([&] { decodeImage(huge.data(), huge.size(), "huge.png"); }, "huge.png", "9000x4 is larger than 8192");
    // The first deflate block of the reserved type: the decoder gives up without a reason of its own.
    std::vector<uint8_t> reserved = good;
    const size_t idat = size_t(std::search(reserved.begin(), reserved.end(), "IDAT", "IDAT" + 4) - reserved.begin());
    reserved.at(idat + 6) = 0xff;
    expectError([&] { decodeImage(reserved.data(), reserved.size(), "reserved.png"); }, "reserved.png", "corrupt image data");
    ImageData img = decodeImage(good.data(), good.size(), "good.png");
    EXPECT_EQ(img.width, 8);
    EXPECT_EQ(img.height, 4);
    EXPECT_EQ(std::vector<uint8_t>(img.rgba.begin(), img.rgba.end()), std::vector<uint8_t>(png, png + sizeof png));
}

} // namespace
