// A damaged font is refused at loading with a message naming the file, before the
// rasteriser reads any of it.
#include "platform/ui/font.h"
#include "platform/ui/font_file.h"
#include "temp_dir.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Binary mode keeps every byte as stored. A path that cannot be opened gives an empty vector, not
// an error, so the first two tests assert on the size before they use the bytes.
std::vector<unsigned char> fontBytes(bool bold) {
    std::ifstream in(rt::Font::systemFontPath(bold), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Writes high byte first, the order TrueType files use: 7 becomes 00 07. It overwrites in place,
// so `at + 1` must lie inside the vector.
void put16(std::vector<unsigned char>& b, size_t at, unsigned v) {
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

// Where a table's record of the directory is.
size_t tableRecord(const std::vector<unsigned char>& b, const char* tag) {
    // The table count is at byte 4. Records of 16 bytes follow a 12-byte header, so record 2
    // starts at 44.
    const unsigned count = unsigned(b[4]) << 8 | b[5];
    for (unsigned i = 0; i < count; ++i)
        if (std::equal(tag, tag + 4, b.begin() + 12 + 16 * i)) return 12 + 16 * i;
    // ADD_FAILURE marks the test failed but does not leave the function, so a value still has to
    // be returned.
    ADD_FAILURE() << "no table " << tag;
    return 0;
}
size_t tableAt(const std::vector<unsigned char>& b, const char* tag) {
    // Bytes 8 to 11 of a record give the table's distance from the start of the file.
    const size_t r = tableRecord(b, tag);
    return size_t(b[r + 8]) << 24 | size_t(b[r + 9]) << 16 | size_t(b[r + 10]) << 8 | b[r + 11];
}

TEST(FontFile, TheGamesFontsPass) {
    for (bool bold : {false, true}) {
        const auto bytes = fontBytes(bold);
        ASSERT_FALSE(bytes.empty()) << rt::Font::systemFontPath(bold);
        EXPECT_NO_THROW(rt::checkFontFile(bytes)) << rt::Font::systemFontPath(bold);
    }
}

TEST(FontFile, DamageIsRefusedSayingWhat) {
    const auto good = fontBytes(true);
    ASSERT_GT(good.size(), 4096u);
    // The cut to 40 bytes keeps the header, one whole record and 12 bytes of the next, so the
    // directory itself is incomplete.
    struct Case {
        const char* damage;
        std::function<void(std::vector<unsigned char>&)> spoil;
        const char* message;
    } cases[] = {
        {"first 64 bytes overwritten", [](auto& b) { std::fill(b.begin(), b.begin() + 64, 0x41); }, "not a TrueType font"},
        {"cut in half", [](auto& b) { b.resize(b.size() / 2); }, "lies beyond the end of the file"},
        {"cut inside the table directory", [](auto& b) { b.resize(40); }, "the table directory lies beyond the end"},
        {"empty", [](auto& b) { b.clear(); }, "the file is empty"},
        {"no character map", [](auto& b) { std::copy_n("xmap", 4, b.begin() + tableRecord(b, "cmap")); }, "'cmap' table is missing"},
        {"unknown glyph index format", [](auto& b) { put16(b, tableAt(b, "head") + 50, 7); }, "unknown glyph index format"},
        {"more glyphs than glyph places", [](auto& b) { put16(b, tableAt(b, "maxp") + 4, 0xFFFF); }, "too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        auto bytes = good;
        c.spoil(bytes);
        try {
            rt::checkFontFile(bytes);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const rt::FontFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(FontFile, LoadingADamagedFontNamesIt) {
    const std::string dir = jrtest::makeTempDir("font");
    auto bytes = fontBytes(false);
    bytes.resize(bytes.size() / 2);
    const std::string path = dir + "/DejaVuSans.ttf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Whether a folder opens as a file depends on the platform, so its case expects the quoted
    // path but no reason.
    std::filesystem::create_directory(dir + "/folder.ttf");
    struct Case {
        std::string path, message;
    } cases[] = {
        {path, "font '" + path + "' is damaged: "},
        {dir + "/folder.ttf", "font '" + dir + "/folder.ttf' "},
        {dir + "/missing.ttf", "font '" + dir + "/missing.ttf' cannot be opened"},
    };
    for (const Case& c : cases) {
        try {
            rt::Font font(c.path);
            ADD_FAILURE() << "loaded " << c.path;
        } catch (const std::runtime_error& e) {
            // rfind from position 0 can match only at the start, so the message must begin with
            // the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

} // namespace
