/*
 * Parses an MS-NRBF stream into a Document of objects keyed by id, and writes such streams record
 * by record. Reading is one forward pass: after the header, objectRecord and valueRecord call each
 * other for nested values while the cursor at_ moves through the bytes. Class layouts and library
 * names are remembered because later records name them by id, whereas object references are
 * checked once the stream has ended. Broken input ends in a SaveFormatError. Writer appends to a
 * buffer and leaves the order of records to its caller, with the header first and end() last.
 */
#include "framework/data/nrbf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace TolvarLib::nrbf {

namespace {

// The bits of one value read as another type (the browser toolchain's library lacks std::bit_cast).
template <class To, class From>
To bitsAs(const From& from) {
    // memcpy copies the representation without breaking the aliasing rules, and needs both types
    // to have the same size.
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

[[noreturn]] void fail(const std::string& what) { throw SaveFormatError(what); }

std::string hexByte(std::uint8_t b) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%02X", b);
    return s;
}

// Deep enough for any real object graph, shallow enough for the stack.
constexpr int kMaxDepth = 64;

// Fixed sizes of the primitive kinds; 0 for the variable ones (Char, Decimal, String, Null).
std::size_t primitiveSize(PrimitiveType t) {
    switch (t) {
    case PrimitiveType::Boolean: case PrimitiveType::Byte: case PrimitiveType::SByte: return 1;
    case PrimitiveType::Int16: case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32: case PrimitiveType::UInt32: case PrimitiveType::Single: return 4;
    case PrimitiveType::Int64: case PrimitiveType::UInt64: case PrimitiveType::Double:
    case PrimitiveType::TimeSpan: case PrimitiveType::DateTime: return 8;
    default: return 0;
    }
}

// Codes run from 1 to 18 with 4 left out. A byte has to pass here before it is cast to
// PrimitiveType, so later switches see known kinds only.
bool validPrimitive(std::uint8_t t) { return t >= 1 && t <= 18 && t != 4; }

// Layout of one class record, kept so that a ClassWithId record can reuse it without repeating
// names and types. When typed is true, types and primitives run parallel to names; otherwise both
// stay empty and each member value is read as a full record.
struct ClassMeta {
    std::string name, library;
    std::vector<std::string> names;
    bool typed = false;
    std::vector<BinaryType> types;
    std::vector<PrimitiveType> primitives;
};

// One-shot reader: run() moves the finished document out, so a Parser serves a single stream.
class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> b) : b_(b) {}

    Document run() {
        const std::size_t start = at_;
        // The header has to be consumed in this exact order: type byte, root id, header id, major
        // version, minor version. The header id is read only to step over it.
        if (u8("stream header") != 0x00)
            fail("not a serialized stream: record type " + hexByte(b_[start]) + " at offset 0, expected 0x00");
        doc_.rootId = i32("stream header");
        i32("stream header");  // HeaderId
        const std::int32_t major = i32("stream header"), minor = i32("stream header");
        if (major != 1 || minor != 0)
            fail("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor) + ", expected 1.0");
        // Top-level records are read until MessageEnd, and bytes after it are not looked at.
        // Reaching the end of the data without that marker is an error, which is how a stream cut
        // off between records is noticed.
        for (;;) {
            const std::size_t recordAt = at_;
            if (at_ >= b_.size()) fail("missing MessageEnd (0x0B): the stream ends at offset " + std::to_string(at_));
            const auto type = static_cast<RecordType>(u8("record"));
            if (type == RecordType::MessageEnd) break;
            if (type == RecordType::BinaryLibrary) {
                libraryRecord();
                continue;
            }
            if (!objectRecord(type, recordAt, 0))
                fail("unexpected record type " + hexByte(static_cast<std::uint8_t>(type)) + " at offset " +
                     std::to_string(recordAt));
        }
        // This waits until the end because a reference may come before the record it names.
        for (auto [id, refAt] : references_)
            if (!doc_.objects.count(id))
                fail("reference at offset " + std::to_string(refAt) + " names object id " + std::to_string(id) +
                     ", which no record carries");
        if (!doc_.objects.count(doc_.rootId))
            fail("root object id " + std::to_string(doc_.rootId) + " is not in the stream");
        // doc_ is a member, so a plain return would copy it.
        return std::move(doc_);
    }

private:
    // Every read passes through here or makes the same comparison itself before at_ advances. at_
    // therefore stays within the data and the subtraction cannot wrap; comparing n with what is
    // left also avoids an overflowing at_ + n.
    void need(std::size_t n, std::string_view what) {
        if (n > b_.size() - at_)
            fail("truncated " + std::string(what) + " at offset " + std::to_string(at_) + ": " + std::to_string(n) +
                 " bytes needed, " + std::to_string(b_.size() - at_) + " remain");
    }
    // Assembles n bytes, at most 8, with the least significant first: 2C 01 gives 0x2C + 0x01 *
    // 256 = 300. The result is not sign-extended, so signed callers cast it to their own width
    // first.
    std::uint64_t little(std::size_t n, std::string_view what) {
        need(n, what);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t(b_[at_ + i]) << (8 * i);
        at_ += n;
        return v;
    }
    std::uint8_t u8(std::string_view what) { return static_cast<std::uint8_t>(little(1, what)); }
    std::int32_t i32(std::string_view what) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(little(4, what))); }
    // A count that is at least 0; `minBytesEach` bytes must remain per entry.
    std::int32_t count(std::string_view what, std::size_t minBytesEach) {
        const std::size_t countAt = at_;
        const std::int32_t n = i32(what);
        if (n < 0) fail("negative " + std::string(what) + " " + std::to_string(n) + " at offset " + std::to_string(countAt));
        // Dividing the remaining bytes avoids overflow in a multiplication. With 10 bytes left and
        // 4 needed per entry, a count of 2 passes and 3 fails. Zero for minBytesEach skips this
        // test.
        if (minBytesEach && std::size_t(n) > (b_.size() - at_) / minBytesEach)
            fail(std::string(what) + " " + std::to_string(n) + " at offset " + std::to_string(countAt) +
                 " runs past the end of the stream (" + std::to_string(b_.size() - at_) + " bytes remain)");
        return n;
    }
    // The length comes in groups of 7 bits, lowest group first, and a set high bit means another
    // byte follows. AC 02 gives 0x2C + (2 << 7) = 300. The text is taken as raw bytes, with no
    // check of its encoding.
    std::string lengthPrefixed(std::string_view what) {
        const std::size_t prefixAt = at_;
        std::uint64_t length = 0;
        for (int i = 0;; ++i) {
            if (i == 5) fail("bad length prefix of " + std::string(what) + " at offset " + std::to_string(prefixAt) + ": more than 5 bytes");
            const std::uint8_t byte = u8(what);
            length |= std::uint64_t(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80)) break;
        }
        // Five groups can carry 35 bits, so the value may exceed a signed 32-bit length even when
        // the prefix itself is well formed.
        if (length > 0x7FFFFFFFu)
            fail("bad length prefix of " + std::string(what) + " at offset " + std::to_string(prefixAt) + ": " +
                 std::to_string(length) + " is beyond a 32-bit length");
        // Checked before anything is allocated: a damaged prefix must not size a buffer.
        if (length > b_.size() - at_)
            fail(std::string(what) + " length " + std::to_string(length) + " at offset " + std::to_string(prefixAt) +
                 " exceeds the " + std::to_string(b_.size() - at_) + " bytes that remain");
        std::string s(reinterpret_cast<const char*>(b_.data() + at_), static_cast<std::size_t>(length));
        at_ += static_cast<std::size_t>(length);
        return s;
    }
    PrimitiveType primitiveType(std::string_view what) {
        const std::size_t typeAt = at_;
        const std::uint8_t t = u8(what);
        if (!validPrimitive(t)) fail("unknown primitive type " + hexByte(t) + " at offset " + std::to_string(typeAt));
        return static_cast<PrimitiveType>(t);
    }

    // Reads a bare value with no record type byte in front; the kind comes from the class layout,
    // the array header or a MemberPrimitiveTyped record. Signed kinds fill i, floating kinds fill
    // d, and the text-like ones fill text.
    Value primitive(PrimitiveType t) {
        Value v;
        v.kind = Value::Kind::Primitive;
        v.type = t;
        switch (t) {
        case PrimitiveType::Boolean: v.i = u8("Boolean") != 0; break;
        // Unsigned kinds up to 32 bits fit in a signed 64-bit integer, so they are stored in both
        // u and i. UInt64 may not fit and is stored in u alone.
        case PrimitiveType::Byte: v.u = u8("Byte"); v.i = std::int64_t(v.u); break;
        case PrimitiveType::SByte: v.i = static_cast<std::int8_t>(u8("SByte")); break;
        case PrimitiveType::Int16: v.i = static_cast<std::int16_t>(little(2, "Int16")); break;
        case PrimitiveType::UInt16: v.u = little(2, "UInt16"); v.i = std::int64_t(v.u); break;
        case PrimitiveType::Int32: v.i = i32("Int32"); break;
        case PrimitiveType::UInt32: v.u = little(4, "UInt32"); v.i = std::int64_t(v.u); break;
        // TimeSpan and DateTime keep their raw 64 bits; nothing is converted here.
        case PrimitiveType::Int64: case PrimitiveType::TimeSpan: case PrimitiveType::DateTime:
            v.i = static_cast<std::int64_t>(little(8, "Int64"));
            break;
        case PrimitiveType::UInt64: v.u = little(8, "UInt64"); break;
        case PrimitiveType::Single: v.d = bitsAs<float>(static_cast<std::uint32_t>(little(4, "Single"))); break;
        case PrimitiveType::Double: v.d = bitsAs<double>(little(8, "Double")); break;
        case PrimitiveType::Char: {
            // A Char has no length prefix, so its size follows from the UTF-8 lead byte: 0x41
            // takes 1 byte, 0xC3 takes 2 and 0xE2 takes 3. At the end of the data lead becomes 0,
            // n becomes 1, and need() reports the truncation.
            const std::uint8_t lead = b_.size() > at_ ? b_[at_] : 0;
            const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            need(n, "Char");
            v.text.assign(reinterpret_cast<const char*>(b_.data() + at_), n);
            at_ += n;
            break;
        }
        case PrimitiveType::Decimal: case PrimitiveType::String: v.text = lengthPrefixed("Decimal"); break;
        case PrimitiveType::Null: v.kind = Value::Kind::Null; break;
        default: break;
        }
        return v;
    }

    // A library must be declared before the class record that names it. Declaring an id again
    // replaces the name for later classes, while layouts already read keep their own copy.
    void libraryRecord() {
        const std::int32_t id = i32("BinaryLibrary");
        libraries_[id] = lengthPrefixed("library name");
    }

    // The one place that adds to doc_.objects, so strings, arrays and classes share one id space
    // and a repeated id is refused whatever its kind.
    Object& newObject(std::int32_t id, Object::Kind kind, std::size_t recordAt) {
        auto [it, fresh] = doc_.objects.try_emplace(id);
        if (!fresh) fail("object id " + std::to_string(id) + " at offset " + std::to_string(recordAt) + " is used twice");
        it->second.id = id;
        it->second.kind = kind;
        it->second.offset = recordAt;
        return it->second;
    }

    std::string libraryName(std::int32_t id, std::size_t recordAt) {
        auto it = libraries_.find(id);
        if (it == libraries_.end())
            fail("class record at offset " + std::to_string(recordAt) + " names library id " + std::to_string(id) +
                 ", which no earlier BinaryLibrary record declares");
        return it->second;
    }

    // ClassInfo: object id, name, member names.
    std::int32_t classInfo(ClassMeta& meta) {
        const std::int32_t id = i32("class record");
        meta.name = lengthPrefixed("class name");
        // A member name takes at least its one-byte length prefix, which bounds the count and thus
        // the reserve below it.
        const std::int32_t members = count("member count", 1);
        meta.names.reserve(std::size_t(members));
        for (std::int32_t i = 0; i < members; ++i) meta.names.push_back(lengthPrefixed("member name"));
        return id;
    }

    // The layout comes in two passes: one type byte for every member, then the extra details of
    // those members that have any, in the same order. Reading both in a single loop would lose the
    // position.
    void memberTypeInfo(ClassMeta& meta) {
        meta.typed = true;
        const std::size_t n = meta.names.size();
        need(n, "member types");
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t t = b_[at_ + i];
            if (t > 7) fail("unknown member type " + hexByte(t) + " at offset " + std::to_string(at_ + i));
            meta.types.push_back(static_cast<BinaryType>(t));
        }
        at_ += n;
        // Members that are not primitive keep None here, so the two lists stay the same length as
        // names.
        meta.primitives.assign(n, PrimitiveType::None);
        for (std::size_t i = 0; i < n; ++i) additionalInfo(meta.types[i], meta.primitives[i]);
    }

    // Only the primitive kind is kept. Class names and library ids are read and dropped, but they
    // must be consumed or the next field would start at the wrong byte.
    void additionalInfo(BinaryType t, PrimitiveType& primitive) {
        switch (t) {
        case BinaryType::Primitive: case BinaryType::PrimitiveArray: primitive = primitiveType("member type info"); break;
        case BinaryType::SystemClass: lengthPrefixed("system class name"); break;
        case BinaryType::Class: lengthPrefixed("class name"); i32("class library id"); break;
        default: break;
        }
    }

    // An object record (class, string or array) whose type byte is already read; false for other types.
    bool objectRecord(RecordType type, std::size_t recordAt, int depth) {
        // Top-level records start at depth 0 and each nested one adds 1, so depth 64 is still
        // accepted and 65 fails. This bounds the recursion through valueRecord.
        if (depth > kMaxDepth) fail("objects nested more than " + std::to_string(kMaxDepth) + " deep at offset " + std::to_string(recordAt));
        switch (type) {
        case RecordType::BinaryObjectString: {
            const std::int32_t id = i32("BinaryObjectString");
            std::string text = lengthPrefixed("string");
            newObject(id, Object::Kind::String, recordAt).text = std::move(text);
            return true;
        }
        case RecordType::ClassWithMembersAndTypes: case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembers: case RecordType::SystemClassWithMembers: {
            ClassMeta meta;
            const std::int32_t id = classInfo(meta);
            const bool typed = type == RecordType::ClassWithMembersAndTypes || type == RecordType::SystemClassWithMembersAndTypes;
            if (typed) memberTypeInfo(meta);
            // The library id follows the names and type details; system classes have none, and
            // their library name stays empty.
            if (type == RecordType::ClassWithMembersAndTypes || type == RecordType::ClassWithMembers)
                meta.library = libraryName(i32("library id"), recordAt);
            // The layout is stored before the values are read, so an object nested in this one can
            // already reuse it. std::map leaves it->second in place while nested records add
            // further layouts.
            auto [it, fresh] = metas_.try_emplace(id, std::move(meta));
            if (!fresh) fail("object id " + std::to_string(id) + " at offset " + std::to_string(recordAt) + " is used twice");
            classValues(id, it->second, recordAt, depth);
            return true;
        }
        case RecordType::ClassWithId: {
            const std::int32_t id = i32("ClassWithId");
            const std::int32_t metadataId = i32("ClassWithId");
            // The layout is looked up by the id of an object whose full class record came earlier.
            // The new object shares names and types but brings its own id and values.
            auto it = metas_.find(metadataId);
            if (it == metas_.end())
                fail("class record at offset " + std::to_string(recordAt) + " reuses the layout of object id " +
                     std::to_string(metadataId) + ", which no earlier class record has");
            classValues(id, it->second, recordAt, depth);
            return true;
        }
        case RecordType::ArraySingleString: case RecordType::ArraySingleObject: {
            const std::int32_t id = i32("array record");
            // No minimum size per slot: one null run can fill many slots with a few bytes, so a
            // long array in a short stream is legitimate.
            const std::int32_t length = count("array length", 0);
            // The entry exists before its elements are read, so a nested record that reuses the
            // array's id is refused.
            newObject(id, Object::Kind::Array, recordAt).length = length;
            referenceElements(id, length, depth);
            return true;
        }
        case RecordType::ArraySinglePrimitive: {
            const std::int32_t id = i32("array record");
            const std::int32_t length = count("array length", 0);
            const PrimitiveType t = primitiveType("array element type");
            newObject(id, Object::Kind::Array, recordAt).length = length;
            primitiveElements(id, length, t);
            return true;
        }
        case RecordType::BinaryArray: {
            const std::int32_t id = i32("BinaryArray");
            const std::size_t kindAt = at_;
            const std::uint8_t kind = u8("BinaryArray");
            if (kind > 5) fail("unknown array kind " + hexByte(kind) + " at offset " + std::to_string(kindAt));
            const std::int32_t rank = count("array rank", 4);
            std::int64_t total = 1;
            for (std::int32_t r = 0; r < rank; ++r) {
                // Both factors stay below 2^31, because total is tested after each round, so the
                // 64-bit product cannot overflow. Dimensions are flattened: lengths 2 and 3 give 6
                // consecutive slots, and the shape itself is not stored.
                total *= count("array length", 0);
                if (total > std::numeric_limits<std::int32_t>::max())
                    fail("array at offset " + std::to_string(recordAt) + " has more than 2^31 elements");
            }
            // Kinds 3 to 5 carry one lower bound per dimension. They are skipped, so element
            // indexes in the document start at 0 regardless.
            if (kind >= 3)
                for (std::int32_t r = 0; r < rank; ++r) i32("array lower bound");
            const std::size_t typeAt = at_;
            const std::uint8_t elementType = u8("array element type");
            if (elementType > 7) fail("unknown member type " + hexByte(elementType) + " at offset " + std::to_string(typeAt));
            PrimitiveType primitive = PrimitiveType::None;
            additionalInfo(static_cast<BinaryType>(elementType), primitive);
            const auto length = static_cast<std::int32_t>(total);
            newObject(id, Object::Kind::Array, recordAt).length = length;
            if (static_cast<BinaryType>(elementType) == BinaryType::Primitive)
                primitiveElements(id, length, primitive);
            else
                referenceElements(id, length, depth);
            return true;
        }
        default: return false;
        }
    }

    // Reads the values in the order of the layout's names. A typed primitive member is stored
    // bare, while anything else is a record of its own, so choosing the wrong branch would misread
    // everything that follows.
    void classValues(std::int32_t id, const ClassMeta& meta, std::size_t recordAt, int depth) {
        std::vector<std::pair<std::string, Value>> members;
        members.reserve(meta.names.size());
        for (std::size_t i = 0; i < meta.names.size(); ++i) {
            Value v = meta.typed && meta.types[i] == BinaryType::Primitive
                          ? primitive(meta.primitives[i])
                          : valueRecord(depth, false).first;
            members.emplace_back(meta.names[i], std::move(v));
        }
        // Made after the members: inline objects inside it must not see a half-built entry.
        Object& o = newObject(id, Object::Kind::Class, recordAt);
        o.className = meta.name;
        o.libraryName = meta.library;
        o.members = std::move(members);
    }

    // Stores only the slots that are not null, each with its index, so a sparse array costs what
    // it contains. For length 5, a string, a run of 3 nulls and another string leave elements at 0
    // and 4.
    void referenceElements(std::int32_t id, std::int32_t length, int depth) {
        std::vector<std::pair<std::int32_t, Value>> elements;
        for (std::int32_t i = 0; i < length;) {
            const std::size_t slotAt = at_;
            auto [v, nulls] = valueRecord(depth, true);
            // Checked before i moves, which keeps i from passing length or overflowing on a huge
            // run.
            if (nulls > length - i)
                fail("null run of " + std::to_string(nulls) + " at offset " + std::to_string(slotAt) + " runs past the " +
                     std::to_string(length - i) + " slots left in its array");
            if (!v.isNull()) elements.emplace_back(i, std::move(v));
            i += nulls;
        }
        // The elements are gathered locally and the entry is found again by id, since nested
        // records have been adding objects in the meantime.
        doc_.objects.at(id).elements = std::move(elements);
    }

    void primitiveElements(std::int32_t id, std::int32_t length, PrimitiveType t) {
        const std::size_t size = primitiveSize(t);
        if (t == PrimitiveType::Null || t == PrimitiveType::None)
            fail("array of primitive type " + hexByte(static_cast<std::uint8_t>(t)) + " at offset " + std::to_string(at_));
        // Variable-size kinds take at least one byte each.
        if (std::size_t(length) > (b_.size() - at_) / std::max<std::size_t>(size, 1))
            fail("array length " + std::to_string(length) + " runs past the end of the stream at offset " + std::to_string(at_));
        std::vector<std::pair<std::int32_t, Value>> elements;
        // The length was checked against the bytes left, so this cannot be sized by a damaged
        // count: with 12 bytes remaining, an Int32 array holds at most 3 elements.
        elements.reserve(std::size_t(length));
        for (std::int32_t i = 0; i < length; ++i) elements.emplace_back(i, primitive(t));
        doc_.objects.at(id).elements = std::move(elements);
    }

    // One member or slot written as a record; the second value is how many slots it fills.
    std::pair<Value, std::int32_t> valueRecord(int depth, bool inArray) {
        for (;;) {
            const std::size_t recordAt = at_;
            const auto type = static_cast<RecordType>(u8("member record"));
            Value v;
            switch (type) {
            // A library declaration may stand in front of the value that needs it. It fills no
            // slot, so the loop goes on to the next record.
            case RecordType::BinaryLibrary: libraryRecord(); continue;
            case RecordType::ObjectNull: return {v, 1};
            case RecordType::ObjectNullMultiple256: case RecordType::ObjectNullMultiple: {
                // A class member is exactly one value, so a run that covers several slots makes
                // sense in arrays only.
                if (!inArray) fail("null run outside an array at offset " + std::to_string(recordAt));
                const std::int32_t n = type == RecordType::ObjectNullMultiple256 ? u8("null run") : count("null run", 0);
                return {v, n};
            }
            case RecordType::MemberReference:
                v.kind = Value::Kind::Object;
                v.objectId = i32("MemberReference");
                // The target may not have been read yet, so the id is noted with its offset for
                // the check at the end of run().
                references_.emplace_back(v.objectId, recordAt);
                return {v, 1};
            case RecordType::MemberPrimitiveTyped: {
                const PrimitiveType t = primitiveType("MemberPrimitiveTyped");
                return {primitive(t), 1};
            }
            default: {
                // The id sits right after the type byte of every object record.
                const std::size_t idAt = at_;
                // The nested object goes into the document under its own id, and the member or
                // slot receives just a link to it, the same form a MemberReference produces.
                if (!objectRecord(type, recordAt, depth + 1))
                    fail("unexpected record type " + hexByte(static_cast<std::uint8_t>(type)) + " at offset " +
                         std::to_string(recordAt) + " where a member value belongs");
                v.kind = Value::Kind::Object;
                // The id is taken from the bytes again because objectRecord returns only success.
                // Four bytes are sure to be there, since objectRecord has already read them.
                v.objectId = static_cast<std::int32_t>(b_[idAt] | b_[idAt + 1] << 8 | b_[idAt + 2] << 16 |
                                                       std::uint32_t(b_[idAt + 3]) << 24);
                return {v, 1};
            }
            }
        }
    }

    // Borrowed, not copied: the caller's bytes must stay alive while run() works.
    std::span<const std::uint8_t> b_;
    std::size_t at_ = 0;
    Document doc_;
    std::map<std::int32_t, ClassMeta> metas_;
    std::map<std::int32_t, std::string> libraries_;
    std::vector<std::pair<std::int32_t, std::size_t>> references_;
};

} // namespace

// A linear search that returns the first match, or nullptr when there is none. The pointer leads
// into members and is valid only while that list is unchanged; Document::member is the variant
// that throws.
const Value* Object::member(std::string_view name) const {
    for (auto& [n, v] : members)
        if (n == name) return &v;
    return nullptr;
}

const Object& Document::object(std::int32_t id) const {
    auto it = objects.find(id);
    if (it == objects.end()) fail("no object with id " + std::to_string(id));
    return it->second;
}

// Follows a link from a member or slot. Null and primitive values are refused with a message that
// uses the caller's own wording in what.
const Object& Document::object(const Value& v, std::string_view what) const {
    if (!v.isObject()) fail(std::string(what) + " is " + (v.isNull() ? "null" : "a primitive") + ", expected an object");
    return object(v.objectId);
}

const Value& Document::member(const Object& o, std::string_view name) const {
    // Tested first so that asking a string or an array for a member gives a clearer error than a
    // missing name would.
    if (o.kind != Object::Kind::Class) fail("object id " + std::to_string(o.id) + " is not a class, so it has no member '" + std::string(name) + "'");
    const Value* v = o.member(name);
    if (!v) fail("class '" + o.className + "' (object id " + std::to_string(o.id) + ") has no member '" + std::string(name) + "'");
    return *v;
}

Document read(std::span<const std::uint8_t> bytes) { return Parser(bytes).run(); }

// Shifting an unsigned copy puts the lowest byte first on any machine: 300 becomes 2C 01 00 00,
// and -1 becomes four FF bytes.
void putInt32(rt::Bytes& out, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Counterpart of the parser's prefix reading. For 300 the cast keeps the low byte of 300 | 0x80,
// which is AC, then 300 >> 7 = 2 ends the loop and is written as 02. A length of 0 still produces
// one byte.
void putLength(rt::Bytes& out, std::uint32_t length) {
    while (length >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(length));
}

void putHeader(rt::Bytes& out, std::int32_t rootId) {
    out.push_back(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
    putInt32(out, rootId);
    putInt32(out, -1);  // HeaderId
    putInt32(out, 1);   // MajorVersion
    putInt32(out, 0);   // MinorVersion
}

void Writer::header(std::int32_t rootId) {
    putHeader(out_, rootId);
    // Ids chosen by the caller are reported here and in the other record methods, because
    // stringValue draws its ids from allocateId and the parser refuses an object id used twice.
    reserveIdsBelow(rootId + 1);
}

void Writer::lengthPrefixed(std::string_view s) {
    // The same limit the parser applies, checked before the size is narrowed to 32 bits.
    if (s.size() > 0x7FFFFFFFu) fail("string of " + std::to_string(s.size()) + " bytes is too long to write");
    putLength(out_, static_cast<std::uint32_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
}

// Has to be written before any class record that uses libraryId, or the parser rejects that class.
void Writer::library(std::int32_t libraryId, std::string_view name) {
    record(RecordType::BinaryLibrary);
    putInt32(out_, libraryId);
    lengthPrefixed(name);
    reserveIdsBelow(libraryId + 1);
}

void Writer::classInfo(std::int32_t objectId, std::string_view name, const std::vector<MemberInfo>& members) {
    putInt32(out_, objectId);
    lengthPrefixed(name);
    putInt32(out_, static_cast<std::int32_t>(members.size()));
    for (auto& m : members) lengthPrefixed(m.name);
    reserveIdsBelow(objectId + 1);
}

// Mirrors the parser's two passes: all type bytes first, then the details. Merging the loops would
// produce a layout that cannot be read back.
void Writer::memberTypeInfo(const std::vector<MemberInfo>& members) {
    for (auto& m : members) out_.push_back(static_cast<std::uint8_t>(m.type));
    for (auto& m : members) {
        switch (m.type) {
        case BinaryType::Primitive: case BinaryType::PrimitiveArray: out_.push_back(static_cast<std::uint8_t>(m.primitive)); break;
        case BinaryType::SystemClass: lengthPrefixed(m.typeName); break;
        case BinaryType::Class: lengthPrefixed(m.typeName); putInt32(out_, m.libraryId); break;
        default: break;
        }
    }
}

// Writes the layout only. The caller must follow it with one value per member in the same order:
// primitives bare, as int32() and single() write them, and the others as records such as
// stringValue() or null().
void Writer::classWithMembersAndTypes(std::int32_t objectId, std::string_view name, const std::vector<MemberInfo>& members,
                                      std::int32_t libraryId) {
    record(RecordType::ClassWithMembersAndTypes);
    classInfo(objectId, name, members);
    memberTypeInfo(members);
    putInt32(out_, libraryId);
}

void Writer::systemClassWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                            const std::vector<MemberInfo>& members) {
    record(RecordType::SystemClassWithMembersAndTypes);
    classInfo(objectId, name, members);
    memberTypeInfo(members);
}

// Writes the array's header only. The values, references and null runs that follow must fill
// exactly length slots, because the parser takes the next records as elements until that many are
// filled.
void Writer::arraySingleString(std::int32_t objectId, std::int32_t length) {
    record(RecordType::ArraySingleString);
    putInt32(out_, objectId);
    putInt32(out_, length);
    reserveIdsBelow(objectId + 1);
}

void Writer::int32(std::int32_t v) { putInt32(out_, v); }

// The float travels as its bit pattern, not as a converted number: 1.0f is written as 00 00 80 3F.
void Writer::single(float v) { putInt32(out_, bitsAs<std::int32_t>(v)); }

// The first use of a text writes a string record with a new id, and later uses write a reference
// to that id. Texts are matched byte for byte, so equal strings become one object when the stream
// is read.
void Writer::stringValue(std::string_view text) {
    auto it = strings_.find(std::string(text));
    if (it != strings_.end()) {
        reference(it->second);
        return;
    }
    const std::int32_t id = allocateId();
    strings_.emplace(std::string(text), id);
    record(RecordType::BinaryObjectString);
    putInt32(out_, id);
    lengthPrefixed(text);
}

void Writer::null() { record(RecordType::ObjectNull); }

// Picks the shortest form: 1 becomes a plain null record, 2 to 255 fit a one-byte count, and 256
// or more take a four-byte count. Zero or less writes nothing. Runs are valid inside arrays only.
void Writer::nulls(std::int32_t count) {
    if (count <= 0) return;
    if (count == 1) {
        null();
    } else if (count < 256) {
        record(RecordType::ObjectNullMultiple256);
        out_.push_back(static_cast<std::uint8_t>(count));
    } else {
        record(RecordType::ObjectNullMultiple);
        putInt32(out_, count);
    }
}

// The object may be written before or after this, but it must be in the stream by the time it
// ends.
void Writer::reference(std::int32_t objectId) {
    record(RecordType::MemberReference);
    putInt32(out_, objectId);
}

// The parser treats a stream without this closing record as cut short.
void Writer::end() { record(RecordType::MessageEnd); }

} // namespace TolvarLib::nrbf
