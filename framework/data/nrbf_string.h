// The save files' wrapper: one string in the MS-NRBF binary serialisation
// format (stream header, BinaryObjectString, MessageEnd). Only this shape is
// read or written; anything else is a SaveFormatError naming what was wrong.
#pragma once
#include "platform/storage/storage.h"
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace TolvarLib {

class SaveFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NrbfString {
    // Header (17 bytes), 06 + object id 1, 7-bit length prefix, UTF-8 text, 0B.
    static rt::Bytes wrap(std::string_view text);
    // The text of a wrapped string. Never allocates more than the input holds.
    static std::string unwrap(std::span<const std::uint8_t> bytes);

    // The variable-length integer of MS-NRBF: 7 bits per byte, low group first.
    static void writeLength(rt::Bytes& out, std::uint32_t length);
};

} // namespace TolvarLib
