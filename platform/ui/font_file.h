// The check a font file passes before its bytes reach the rasteriser, which trusts
// every offset and count a file holds: a damaged font (a header overwritten, a
// file cut short) must be a clear error naming the file, never a wild read.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace rt {

class FontFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws FontFileError saying what is wrong: the sfnt header and table directory,
// every table inside the file, the tables the rasteriser reads (head, hhea, hmtx,
// maxp, loca, glyf, the character map it picks, pair kerning classes), every
// glyph's place in glyf, and composite glyphs (no cycles, bounded depth).
void checkFontFile(std::span<const std::uint8_t> bytes);

} // namespace rt
