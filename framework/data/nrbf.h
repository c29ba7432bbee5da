// The MS-NRBF binary object-graph format: a reader for whole streams and a
// writer for the records the saves use.
//
// The reader takes every record a conforming writer produces for plain data
// (classes with or without member types, system classes, class records that
// reuse earlier metadata, libraries, strings, nulls and null runs, member
// references, primitive and string and object arrays, typed primitives) and
// stops at MessageEnd; bytes after it are ignored. Objects nested inline and
// objects written later and referenced earlier both resolve by id. Every
// length and count is checked against the bytes that remain before anything
// is sized by it, and nesting is bounded, so a damaged file is a
// SaveFormatError naming the offset and what was wrong.
//
// The writer emits the records one by one; the caller knows its layout.
// Texts written through stringValue are kept by content: a text met a second
// time is written as a MemberReference to its first occurrence.
#pragma once
#include "framework/data/nrbf_string.h"
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace TolvarLib::nrbf {

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : std::uint8_t {
    Primitive = 0, String = 1, Object = 2, SystemClass = 3, Class = 4, ObjectArray = 5, StringArray = 6, PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
    None = 0, Boolean = 1, Byte = 2, Char = 3, Decimal = 5, Double = 6, Int16 = 7, Int32 = 8, Int64 = 9, SByte = 10,
    Single = 11, TimeSpan = 12, DateTime = 13, UInt16 = 14, UInt32 = 15, UInt64 = 16, Null = 17, String = 18,
};

// One member or array slot: null, a primitive, or a reference to an object by id
// (inline objects are referenced the same way).
struct Value {
    enum class Kind { Null, Primitive, Object };
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::None;
    std::int64_t i = 0;      // integer kinds, Boolean, TimeSpan, DateTime ticks
    std::uint64_t u = 0;     // unsigned kinds
    double d = 0;            // Single, Double
    std::string text;        // Char, Decimal
    std::int32_t objectId = 0;

    bool isNull() const { return kind == Kind::Null; }
    bool isObject() const { return kind == Kind::Object; }
};

struct Object {
    enum class Kind { Class, String, Array };
    Kind kind = Kind::Class;
    std::int32_t id = 0;
    std::size_t offset = 0;  // where its record starts, for messages
    // Class
    std::string className;
    std::string libraryName;  // empty for system classes
    std::vector<std::pair<std::string, Value>> members;
    // String
    std::string text;
    // Array: its length, and the slots that are not null (slot index, value).
    std::int32_t length = 0;
    std::vector<std::pair<std::int32_t, Value>> elements;

    // Null when the class has no member of that name.
    const Value* member(std::string_view name) const;
};

class Document {
public:
    std::int32_t rootId = 0;
    std::map<std::int32_t, Object> objects;

    const Object& root() const { return object(rootId); }
    // Throws SaveFormatError for an id no record carries.
    const Object& object(std::int32_t id) const;
    // The object a value refers to; throws when it is not an object.
    const Object& object(const Value& v, std::string_view what) const;
    // A member of a class object; throws naming `what` when it is missing.
    const Value& member(const Object& o, std::string_view name) const;
};

// Parses a stream up to its MessageEnd.
Document read(std::span<const std::uint8_t> bytes);

struct MemberInfo {
    std::string name;
    BinaryType type = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive, PrimitiveArray
    std::string typeName;                           // SystemClass, Class
    std::int32_t libraryId = 0;                     // Class
};

class Writer {
public:
    void header(std::int32_t rootId);
    void library(std::int32_t libraryId, std::string_view name);
    void classWithMembersAndTypes(std::int32_t objectId, std::string_view name, const std::vector<MemberInfo>& members,
                                  std::int32_t libraryId);
    void systemClassWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                        const std::vector<MemberInfo>& members);
    void arraySingleString(std::int32_t objectId, std::int32_t length);
    // Inline primitives of a typed class.
    void int32(std::int32_t v);
    void single(float v);
    // A text as a string record with a fresh id, or a reference to where the same text was written.
    void stringValue(std::string_view text);
    void null();
    // `count` null slots in the fewest records.
    void nulls(std::int32_t count);
    void reference(std::int32_t objectId);
    void end();

    // Ids for objects written later; the writer also takes its string ids from here.
    std::int32_t allocateId() { return nextId_++; }
    void reserveIdsBelow(std::int32_t id) { nextId_ = std::max(nextId_, id); }

    const rt::Bytes& bytes() const { return out_; }
    rt::Bytes take() { return std::move(out_); }

private:
    void record(RecordType t) { out_.push_back(static_cast<std::uint8_t>(t)); }
    void lengthPrefixed(std::string_view s);
    void classInfo(std::int32_t objectId, std::string_view name, const std::vector<MemberInfo>& members);
    void memberTypeInfo(const std::vector<MemberInfo>& members);

    rt::Bytes out_;
    std::int32_t nextId_ = 1;
    std::unordered_map<std::string, std::int32_t> strings_;
};

// Little-endian and length-prefix primitives, shared with the database's wrapper.
void putInt32(rt::Bytes& out, std::int32_t v);
void putLength(rt::Bytes& out, std::uint32_t length);
void putHeader(rt::Bytes& out, std::int32_t rootId);

} // namespace TolvarLib::nrbf
