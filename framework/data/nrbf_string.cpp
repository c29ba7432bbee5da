/*
 * Wraps one text as a complete binary stream and takes it back out. The wrap side appends header,
 * string record, length prefix, text and end marker in that order, using the low-level put
 * functions shared with the graph writer. The unwrap side walks the same layout front to back,
 * checking that enough bytes exist before it reads them, and throws SaveFormatError at the first
 * mismatch. No state is kept between calls.
 */
#include "framework/data/nrbf_string.h"

#include "framework/data/nrbf.h"

#include <cstdio>

namespace TolvarLib {

namespace {

constexpr std::uint8_t kSerializedStreamHeader = 0x00;
constexpr std::uint8_t kBinaryObjectString = 0x06;
constexpr std::uint8_t kMessageEnd = 0x0B;
constexpr std::size_t kHeaderSize = 17;
// The record type byte and the four-byte object id follow the header, so the prefix starts at 17 +
// 5 = 22.
constexpr std::size_t kLengthOffset = kHeaderSize + 5;
constexpr int kMaxLengthBytes = 5;

// Does no bounds check: the caller must ensure at + 4 bytes exist. Assembling in unsigned makes
// the result independent of host byte order.
std::int32_t getInt32(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= std::uint32_t(b[at + i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

std::string hexByte(std::uint8_t b) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%02X", b);
    return s;
}

[[noreturn]] void fail(const std::string& what) { throw SaveFormatError(what); }

} // namespace

void NrbfString::writeLength(rt::Bytes& out, std::uint32_t length) { nrbf::putLength(out, length); }

rt::Bytes NrbfString::wrap(std::string_view text) {
    // The same ceiling unwrap enforces; it also keeps the narrowing cast below lossless.
    if (text.size() > 0x7FFFFFFFu) fail("string of " + std::to_string(text.size()) + " bytes is too long to wrap");
    rt::Bytes out;
    // Room for the longest prefix, so "abc" reserves 31 bytes but fills 27.
    out.reserve(kLengthOffset + 5 + text.size() + 1);
    nrbf::putHeader(out, 1);
    out.push_back(kBinaryObjectString);
    nrbf::putInt32(out, 1);  // ObjectId
    writeLength(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(kMessageEnd);
    return out;
}

std::string NrbfString::unwrap(std::span<const std::uint8_t> b) {
    if (b.size() < kHeaderSize)
        fail("truncated stream header: " + std::to_string(b.size()) + " of " + std::to_string(kHeaderSize) + " bytes");
    if (b[0] != kSerializedStreamHeader)
        fail("not a serialized stream: record type " + hexByte(b[0]) + " at offset 0, expected 0x00");
    const std::int32_t rootId = getInt32(b, 1);
    const std::int32_t major = getInt32(b, 9), minor = getInt32(b, 13);
    if (major != 1 || minor != 0)
        fail("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor) + ", expected 1.0");
    // Covers the record type, the object id and the first prefix byte, so the fixed-offset reads
    // below stay in range.
    if (b.size() < kLengthOffset + 1)
        fail("truncated string record: the file ends at offset " + std::to_string(b.size()));
    if (b[kHeaderSize] != kBinaryObjectString)
        fail("expected a string record (0x06) at offset 17, found " + hexByte(b[kHeaderSize]));
    const std::int32_t objectId = getInt32(b, kHeaderSize + 1);
    // Any id is accepted as long as both agree, though wrap writes 1.
    if (objectId != rootId)
        fail("string object id " + std::to_string(objectId) + " is not the root id " + std::to_string(rootId));

    std::size_t at = kLengthOffset;
    std::uint64_t length = 0;
    for (int i = 0;; ++i) {
        if (i == kMaxLengthBytes) fail("bad length prefix at offset 22: more than 5 bytes");
        if (at >= b.size()) fail("truncated length prefix at offset " + std::to_string(at));
        std::uint8_t byte = b[at++];
        // Low group first: AC 02 gives 44 + (2 << 7) = 300. Five groups reach 35 bits, hence the
        // 64-bit accumulator.
        length |= std::uint64_t(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) break;
    }
    if (length > 0x7FFFFFFFu) fail("bad length prefix at offset 22: " + std::to_string(length) + " is beyond a 32-bit length");
    const std::size_t remaining = b.size() - at;
    // Checked before anything is allocated: a damaged prefix must not size a buffer.
    if (length > remaining)
        fail("string length " + std::to_string(length) + " exceeds the " + std::to_string(remaining) +
             " bytes that remain after offset " + std::to_string(at));
    std::string text(reinterpret_cast<const char*>(b.data() + at), static_cast<std::size_t>(length));
    at += static_cast<std::size_t>(length);
    // Reached when the text uses up the input exactly, leaving no byte for the marker.
    if (at >= b.size()) fail("missing MessageEnd (0x0B) at offset " + std::to_string(at));
    if (b[at] != kMessageEnd)
        fail("expected MessageEnd (0x0B) at offset " + std::to_string(at) + ", found " + hexByte(b[at]));
    if (at + 1 != b.size())
        fail(std::to_string(b.size() - at - 1) + " unexpected bytes after MessageEnd at offset " + std::to_string(at));
    return text;
}

} // namespace TolvarLib
