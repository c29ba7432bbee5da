/*
 * Walks the bytes of a font file in memory and throws a FontFileError at the first structure that
 * is damaged or unsupported; returning normally is the only sign of success. The start of the
 * table directory is found first, then the directory is read into a map that the later checks look
 * tables up in. The metrics check must run before the glyph check, because it fills in the glyph
 * count and the index format with which glyph positions are decoded. The character map and the
 * pair kerning are checked last and need only the table map. Multi-byte numbers go through one
 * bounds-checked reader, so a bad offset ends in an exception.
 */
#include "platform/ui/font_file.h"
#include <map>
#include <string>

namespace rt {
namespace {

// Big-endian reads that never leave the file.
struct Reader {
    // A view, not a copy: the caller's bytes must stay alive and unchanged while the check runs.
    std::span<const std::uint8_t> b;
    // The second test subtracts instead of adding, so a huge offset or size cannot wrap round. In
    // a file of 100 bytes, 4 bytes at 98 fail because 4 > 100 - 98, and the first test has already
    // ruled out a negative difference.
    void need(std::uint64_t at, std::uint64_t size, const char* what) const {
        if (at > b.size() || size > b.size() - at)
            throw FontFileError(std::string(what) + " lies beyond the end of the file (" + std::to_string(b.size()) +
                                " bytes)");
    }
    std::uint16_t u16(std::uint64_t at, const char* what) const {
        need(at, 2, what);
        return std::uint16_t(b[at] << 8 | b[at + 1]);
    }
    std::int16_t s16(std::uint64_t at, const char* what) const { return std::int16_t(u16(at, what)); }
    std::uint32_t u32(std::uint64_t at, const char* what) const {
        need(at, 4, what);
        // Each byte is widened before its shift; a plain byte would become a signed int, and 0x80
        // or more shifted by 24 would reach the sign bit.
        return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
    }
};

// Packs four letters in the order u32 reads them from the file, so tags compare as plain integers:
// "glyf" is 0x676C7966. The array of 5 is the four letters and the terminator, so a name of
// another length does not compile.
constexpr std::uint32_t tag(const char (&t)[5]) {
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
           std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint8_t(t[3]);
}

// The offset counts from the start of the file, even for a font inside a collection.
struct Table {
    std::uint64_t at = 0, size = 0;
};

// Working state of one check, filled in stages: readTables sets the tables, checkMetrics the glyph
// count and index format.
struct Font {
    Reader r;
    std::map<std::uint32_t, Table> tables;
    std::uint16_t numGlyphs = 0;
    int locFormat = 0;

    // The minimum size lets callers read fixed offsets in the table afterwards. The returned
    // reference stays valid because nothing is added to the map after readTables.
    const Table& require(std::uint32_t t, const char* name, std::uint64_t minSize) const {
        auto it = tables.find(t);
        if (it == tables.end()) throw FontFileError(std::string("the '") + name + "' table is missing");
        if (it->second.size < minSize)
            throw FontFileError(std::string("the '") + name + "' table is too short (" + std::to_string(it->second.size) +
                                " bytes)");
        return it->second;
    }
    const Table* find(std::uint32_t t) const {
        auto it = tables.find(t);
        return it == tables.end() ? nullptr : &it->second;
    }
    // Where glyph g's data starts and ends, relative to glyf.
    std::pair<std::uint64_t, std::uint64_t> glyphRange(std::uint32_t g) const {
        // Throws std::out_of_range when loca is absent, so checkGlyphs requires that table before
        // it asks for a range.
        const Table& loca = tables.at(tag("loca"));
        // The short format stores half the offset: a stored 50 means byte 100. The end of a glyph
        // is the start entry of the next one, which is why loca holds one entry more than there
        // are glyphs.
        if (locFormat == 0)
            return {std::uint64_t(r.u16(loca.at + 2 * g, "loca")) * 2, std::uint64_t(r.u16(loca.at + 2 * g + 2, "loca")) * 2};
        return {r.u32(loca.at + 4 * g, "loca"), r.u32(loca.at + 4 * g + 4, "loca")};
    }
};

// Returns where the table directory's header begins: 0 for a single font, or the offset of the
// first font for a collection.
std::uint64_t directory(const Reader& r) {
    const std::uint32_t version = r.u32(0, "the font header");
    std::uint64_t start = 0;
    if (version == tag("ttcf")) {
        const std::uint32_t collection = r.u32(4, "the collection header");
        if (collection != 0x00010000 && collection != 0x00020000)
            throw FontFileError("the font collection's header is damaged");
        if (r.u32(8, "the collection header") == 0) throw FontFileError("the font collection holds no font");
        start = r.u32(12, "the collection header");
        if (r.u32(start, "the first font of the collection") == tag("ttcf"))
            throw FontFileError("the font collection names itself as its first font");
    } else if (version != 0x00010000 && version != tag("true") && version != tag("OTTO") && version != 0x31000000 &&
               version != tag("typ1")) {
        throw FontFileError("not a TrueType font (its header is damaged)");
    }
    return start;
}

void readTables(Font& f, std::uint64_t start) {
    const Reader& r = f.r;
    const std::uint16_t count = r.u16(start + 4, "the table directory");
    // Checks all 16-byte records at once, after the 12-byte header: 10 tables need 172 bytes from
    // the start.
    r.need(start + 12, std::uint64_t(count) * 16, "the table directory");
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint64_t rec = start + 12 + std::uint64_t(i) * 16;
        Table t{r.u32(rec + 8, "the table directory"), r.u32(rec + 12, "the table directory")};
        r.need(t.at, t.size, "a table");
        // emplace keeps the first entry when a tag occurs twice; the range of the later one has
        // still been checked.
        f.tables.emplace(r.u32(rec, "the table directory"), t);
    }
}

void checkMetrics(Font& f) {
    const Reader& r = f.r;
    const Table& head = f.require(tag("head"), "head", 54);
    f.locFormat = r.s16(head.at + 50, "head");
    if (f.locFormat != 0 && f.locFormat != 1) throw FontFileError("the 'head' table names an unknown glyph index format");
    f.numGlyphs = r.u16(f.require(tag("maxp"), "maxp", 6).at + 4, "maxp");
    const Table& hhea = f.require(tag("hhea"), "hhea", 36);
    const std::uint16_t longMetrics = r.u16(hhea.at + 34, "hhea");
    if (longMetrics == 0) throw FontFileError("the 'hhea' table has no horizontal metrics");
    // The first longMetrics glyphs have 4 bytes each and the rest 2. With 5 glyphs and 3 long
    // metrics that is 12 + 4 = 16 bytes. The comparison before the subtraction keeps it from going
    // negative when there are more metrics than glyphs.
    std::uint64_t hmtx = 4 * std::uint64_t(longMetrics);
    if (f.numGlyphs > longMetrics) hmtx += 2 * std::uint64_t(f.numGlyphs - longMetrics);
    f.require(tag("hmtx"), "hmtx", hmtx);
}

// Simple glyphs: the last contour may not be one off-curve point (the rasteriser then
// reads past its points). Composites: parts inside the glyph and known, no cycles,
// at most 8 deep and 4096 simple glyphs in all.
void checkGlyphs(const Font& f) {
    const Reader& r = f.r;
    if (!f.find(tag("glyf")) && (f.find(tag("CFF ")) || f.find(tag("CFF2")))) return;  // outlines the shaping library reads
    const Table& glyf = f.require(tag("glyf"), "glyf", 0);
    // One entry more than the glyph count, so the last glyph has an end: 10 glyphs take 22 bytes
    // in the short format and 44 in the long one.
    f.require(tag("loca"), "loca", (std::uint64_t(f.numGlyphs) + 1) * (f.locFormat == 0 ? 2 : 4));
    std::vector<std::vector<std::uint16_t>> parts(f.numGlyphs);
    for (std::uint32_t g = 0; g < f.numGlyphs; ++g) {
        auto [begin, end] = f.glyphRange(g);
        // With begin <= end and end <= size, both ends are inside the table, and the subtraction
        // below cannot wrap.
        if (begin > end || end > glyf.size)
            throw FontFileError("glyph " + std::to_string(g) + " lies outside the 'glyf' table");
        // Equal offsets are a valid blank glyph, such as a space, without even a header.
        if (begin == end) continue;
        const std::uint64_t at = glyf.at + begin;
        if (end - begin < 10) throw FontFileError("glyph " + std::to_string(g) + " is too short");
        const std::int16_t contours = r.s16(at, "a glyph");
        if (contours > 0) {
            const std::uint64_t ends = at + 10;
            // The array holds the index of each contour's last point, so the final entry plus one
            // is the point count.
            const std::uint32_t points = 1u + r.u16(ends + 2 * std::uint64_t(contours - 1), "a glyph's contours");
            const std::uint32_t lastStart = contours > 1 ? 1u + r.u16(ends + 2 * std::uint64_t(contours - 2), "a glyph") : 0;
            // True when the last contour has a single point. Contours ending at 3 and 4 give 5
            // points and a last start of 4, and 4 + 1 == 5. Only then are the flags worth walking.
            if (lastStart + 1 == points) {
                // Between the contour ends and the flags lie a 2-byte instruction length and the
                // instructions themselves, both skipped here.
                const std::uint64_t flags = ends + 2 * std::uint64_t(contours) + 2 + r.u16(ends + 2 * std::uint64_t(contours), "a glyph");
                // The flag of the last point: walk the run-length coded flags.
                std::uint64_t p = flags;
                std::uint8_t flag = 0;
                for (std::uint32_t i = 0; i < points;) {
                    r.need(p, 1, "a glyph's flags");
                    flag = r.b[p++];
                    std::uint32_t repeat = 1;
                    // Bit 8 says the next byte counts extra repeats: flag 9 followed by 3 covers
                    // four points. The flag left after the loop is the one that covers the last
                    // point.
                    if (flag & 8) {
                        r.need(p, 1, "a glyph's flags");
                        repeat += r.b[p++];
                    }
                    i += repeat;
                }
                if (!(flag & 1)) throw FontFileError("glyph " + std::to_string(g) + " ends in a lone off-curve point");
            }
        } else if (contours < 0) {
            std::uint64_t p = at + 10;
            for (bool more = true; more;) {
                if (p + 4 > glyf.at + end) throw FontFileError("composite glyph " + std::to_string(g) + " is cut short");
                const std::uint16_t flags = r.u16(p, "a composite glyph");
                const std::uint16_t part = r.u16(p + 2, "a composite glyph");
                if (!(flags & 2))
                    throw FontFileError("composite glyph " + std::to_string(g) + " places a part by matching points, which is not supported");
                if (part >= f.numGlyphs) throw FontFileError("composite glyph " + std::to_string(g) + " names no glyph");
                parts[g].push_back(part);
                // Steps over the glyph header of this part, its two arguments (words or bytes) and
                // an optional scale of one, two or four 2-byte values. Flags 0x0B give 4 + 4 + 2 =
                // 10 bytes.
                p += 4 + ((flags & 1) ? 4 : 2) + ((flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
                more = flags & 0x20;
            }
        }
    }
    // Depth-first over the composites: simple glyphs reached (capped) and depth.
    std::vector<std::uint32_t> simple(f.numGlyphs, 0);
    std::vector<std::uint8_t> state(f.numGlyphs, 0);  // 0 new, 1 on the path, 2 done
    constexpr std::uint32_t kMaxSimple = 4096;
    constexpr int kMaxDepth = 8;
    // Takes itself as a parameter because a lambda has no name to recurse by. A finished glyph is
    // answered from its stored count, so shared parts are walked once yet counted at each use.
    auto visit = [&](auto& self, std::uint16_t g, int depth) -> std::uint32_t {
        if (state[g] == 2) return simple[g];
        if (state[g] == 1) throw FontFileError("composite glyph " + std::to_string(g) + " contains itself");
        if (depth > kMaxDepth) throw FontFileError("composite glyphs nest too deep");
        state[g] = 1;
        // A glyph without parts counts as one, blank ones included.
        std::uint32_t n = parts[g].empty() ? 1 : 0;
        for (std::uint16_t p : parts[g]) {
            n += self(self, p, depth + 1);
            // Tested after each addition, so the sum stays small: three parts of 2000 pass at 4000
            // and throw at 6000.
            if (n > kMaxSimple) throw FontFileError("composite glyph " + std::to_string(g) + " has too many parts");
        }
        state[g] = 2;
        return simple[g] = n;
    };
    for (std::uint32_t g = 0; g < f.numGlyphs; ++g) visit(visit, std::uint16_t(g), 0);
}

// The character map the rasteriser picks: the last Unicode one (Windows BMP or full
// repertoire, or the Unicode platform).
void checkCharacterMap(const Font& f) {
    const Reader& r = f.r;
    const Table& cmap = f.require(tag("cmap"), "cmap", 4);
    const std::uint16_t count = r.u16(cmap.at + 2, "cmap");
    r.need(cmap.at + 4, std::uint64_t(count) * 8, "the 'cmap' records");
    std::uint64_t chosen = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint64_t rec = cmap.at + 4 + std::uint64_t(i) * 8;
        const std::uint16_t platform = r.u16(rec, "cmap"), encoding = r.u16(rec + 2, "cmap");
        // No break on a match: a later record replaces an earlier one, to end on the same map as
        // the rasteriser. Each candidate's offset is checked, not just the last.
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) {
            chosen = r.u32(rec + 4, "cmap");
            if (chosen >= cmap.size) throw FontFileError("a character map lies outside the 'cmap' table");
            chosen += cmap.at;
        }
    }
    if (!chosen) throw FontFileError("the font has no Unicode character map");
    const std::uint16_t format = r.u16(chosen, "the character map");
    switch (format) {
    case 0: r.need(chosen, 6 + 256, "the character map"); break;
    case 6: r.need(chosen, 10 + 2 * std::uint64_t(r.u16(chosen + 8, "the character map")), "the character map"); break;
    case 4: {
        const std::uint32_t segments = r.u16(chosen + 6, "the character map") / 2u;
        if (segments == 0) throw FontFileError("the character map has no segments");
        // 16 bytes of fixed fields and four 2-byte arrays with one entry per segment; 5 segments
        // need 56 bytes.
        r.need(chosen, 16 + 8 * std::uint64_t(segments), "the character map");
        // The lookup trusts its binary-search fields: they must be the ones the segment count gives.
        std::uint32_t range = 1, selector = 0;
        while (range * 2 <= segments) range *= 2, ++selector;
        if (r.u16(chosen + 8, "cmap") != 2 * range || r.u16(chosen + 10, "cmap") != selector ||
            r.u16(chosen + 12, "cmap") != 2 * (segments - range))
            throw FontFileError("the character map's search fields do not match its segments");
        break;
    }
    case 12:
    // The group count is a full 32 bits, so the product is taken in 64 bits to keep a huge count
    // from wrapping to a small size.
    case 13: r.need(chosen, 16 + 12 * std::uint64_t(r.u32(chosen + 12, "the character map")), "the character map"); break;
    default: throw FontFileError("the character map has format " + std::to_string(format) + ", which is not supported");
    }
}

// Class-based pair kerning reads a record at class1 * class2Count + class2: the whole
// class matrix must be in the file.
void checkPairKerning(const Font& f) {
    const Table* gpos = f.find(tag("GPOS"));
    if (!gpos || gpos->size < 10) return;
    const Reader& r = f.r;
    if (r.u16(gpos->at, "GPOS") != 1 || r.u16(gpos->at + 2, "GPOS") != 0) return;  // not read at all
    const std::uint64_t list = gpos->at + r.u16(gpos->at + 8, "GPOS");
    const std::uint16_t lookups = r.u16(list, "the GPOS lookups");
    for (std::uint16_t i = 0; i < lookups; ++i) {
        const std::uint64_t lookup = list + r.u16(list + 2 + 2 * std::uint64_t(i), "the GPOS lookups");
        // Lookups of other types are passed over, as are pair tables of another format below.
        if (r.u16(lookup, "a GPOS lookup") != 2) continue;
        const std::uint16_t subtables = r.u16(lookup + 4, "a GPOS lookup");
        for (std::uint16_t s = 0; s < subtables; ++s) {
            const std::uint64_t table = lookup + r.u16(lookup + 6 + 2 * std::uint64_t(s), "a GPOS lookup");
            if (r.u16(table, "a pair kerning table") != 2) continue;
            const std::uint64_t classes = std::uint64_t(r.u16(table + 12, "a pair kerning table")) * r.u16(table + 14, "a pair kerning table");
            // Two bytes per class pair: 3 first classes and 4 second ones need 24 bytes after the
            // 16-byte header.
            r.need(table + 16, 2 * classes, "a pair kerning class matrix");
        }
    }
}

} // namespace

void checkFontFile(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) throw FontFileError("the file is empty");
    // The count and format start at 0 as placeholders until checkMetrics reads them.
    Font f{Reader{bytes}, {}, 0, 0};
    readTables(f, directory(f.r));
    checkMetrics(f);
    checkGlyphs(f);
    checkCharacterMap(f);
    checkPairKerning(f);
}

} // namespace rt
