/*
 * Converts the progress record to and from an MS-NRBF byte stream. toNrbf writes values by
 * position, so its calls must follow the declared member table, while fromNrbf looks members up by
 * name and does not depend on their order. The reading helpers turn a wrong kind or an
 * out-of-range number into an error naming the member, and the record is returned once every
 * member has been read. The list carries its capacity and version through both directions.
 */
#include "framework/data/save_game_data.h"

#include <cmath>
#include <limits>

namespace TolvarLib {

namespace {

[[noreturn]] void fail(const std::string& what) { throw SaveFormatError(what); }

// UInt64 is left out, so a member stored with that type is rejected by both int32Member and
// floatMember.
bool isInteger(nrbf::PrimitiveType t) {
    using P = nrbf::PrimitiveType;
    return t == P::Byte || t == P::SByte || t == P::Int16 || t == P::UInt16 || t == P::Int32 || t == P::UInt32 ||
           t == P::Int64;
}

const nrbf::Value& primitiveMember(const nrbf::Document& doc, const nrbf::Object& o, const char* name) {
    const nrbf::Value& v = doc.member(o, name);
    if (v.kind != nrbf::Value::Kind::Primitive) fail(std::string("member '") + name + "' is not a number");
    return v;
}

std::int32_t int32Member(const nrbf::Document& doc, const nrbf::Object& o, const char* name) {
    const nrbf::Value& v = primitiveMember(doc, o, name);
    if (!isInteger(v.type)) fail(std::string("member '") + name + "' is not an integer");
    // Checked before the narrowing cast, so a stored 2147483648 raises an error instead of turning
    // into a negative number.
    if (v.i < std::numeric_limits<std::int32_t>::min() || v.i > std::numeric_limits<std::int32_t>::max())
        fail(std::string("member '") + name + "' is " + std::to_string(v.i) + ", beyond a 32-bit integer");
    return static_cast<std::int32_t>(v.i);
}

// Integer members are accepted too, so a stored Int32 of 5 reads as 5.0f. Whole numbers above
// 16777216 and doubles may be rounded to the nearest float.
float floatMember(const nrbf::Document& doc, const nrbf::Object& o, const char* name) {
    const nrbf::Value& v = primitiveMember(doc, o, name);
    if (v.type == nrbf::PrimitiveType::Single || v.type == nrbf::PrimitiveType::Double) return static_cast<float>(v.d);
    if (isInteger(v.type)) return static_cast<float>(v.i);
    fail(std::string("member '") + name + "' is not a number");
}

// Keeps null apart from a wrong kind: null gives an empty optional and leaves the decision to the
// caller, while an object that is not a string is an error.
std::optional<std::string> textOf(const nrbf::Document& doc, const nrbf::Value& v, const std::string& what) {
    if (v.isNull()) return std::nullopt;
    const nrbf::Object& o = doc.object(v, what);
    if (o.kind != nrbf::Object::Kind::String) fail(what + " is not a string (object id " + std::to_string(o.id) + ")");
    return o.text;
}

std::optional<TextList> listMember(const nrbf::Document& doc, const nrbf::Object& root) {
    const nrbf::Value& v = doc.member(root, "collection");
    if (v.isNull()) return std::nullopt;
    const nrbf::Object& list = doc.object(v, "member 'collection'");
    if (list.kind != nrbf::Object::Kind::Class) fail("member 'collection' is not a list object");
    TextList out;
    const std::int32_t size = int32Member(doc, list, "_size");
    out.version = int32Member(doc, list, "_version");
    const nrbf::Value& itemsValue = doc.member(list, "_items");
    if (itemsValue.isNull()) {
        // Null storage is accepted just for an empty list; the result then has capacity 0 and
        // keeps the stored version.
        if (size != 0) fail("collection: _size is " + std::to_string(size) + " but _items is null");
        return out;
    }
    const nrbf::Object& items = doc.object(itemsValue, "collection._items");
    if (items.kind != nrbf::Object::Kind::Array) fail("collection._items is not an array");
    // A size equal to the length is a full list and passes. After this check the item count cannot
    // exceed the capacity.
    if (size < 0 || size > items.length)
        fail("collection: _size " + std::to_string(size) + " is outside its storage of " + std::to_string(items.length));
    out.capacity = items.length;
    // Slots are sparse and in order; every slot below _size must hold a text.
    std::int32_t expected = 0;
    for (auto& [index, slot] : items.elements) {
        if (index >= size) break;
        // A jump in the index means a null slot. With _size 3 and slots 0 and 2 present, index 2
        // meets expected 1 and the loop stops.
        if (index != expected) break;
        out.items.push_back(*textOf(doc, slot, "collection item " + std::to_string(index)));
        ++expected;
    }
    // Catches both a gap and slots that end too early: with _size 3 and slot 0 alone, expected is
    // 1, so item 1 is reported.
    if (expected != size) fail("collection item " + std::to_string(expected) + " is null");
    return out;
}

} // namespace

void TextList::add(std::string item) {
    // The capacity is a number kept for the stored form, apart from the vector's own allocation.
    // It is compared before the push: with 4 items and capacity 4, the fifth add raises it to 8.
    if (static_cast<std::int32_t>(items.size()) == capacity) capacity = capacity == 0 ? 4 : capacity * 2;
    items.push_back(std::move(item));
    ++version;
}

std::string SaveGameData::toString() const {
    return "Last level: " + std::to_string(currentLevel) + ", totalGameCount: " + std::to_string(totalGameCount);
}

rt::Bytes SaveGameData::toNrbf() const {
    using nrbf::BinaryType;
    using nrbf::PrimitiveType;
    // The header names the root by its id and the class record names its library the same way, so
    // both ids must match the records that define them.
    constexpr std::int32_t kRootId = 1, kLibraryId = 2;
    nrbf::Writer w;
    w.header(kRootId);
    w.library(kLibraryId, kLibraryName);
    auto primitive = [](const char* name, PrimitiveType t) { return nrbf::MemberInfo{name, BinaryType::Primitive, t, {}, 0}; };
    auto text = [](const char* name) { return nrbf::MemberInfo{name, BinaryType::String, PrimitiveType::None, {}, 0}; };
    // The values written below carry no names, so each must come at the position and with the type
    // given here. A new member needs its write call in the matching place.
    w.classWithMembersAndTypes(kRootId, kClassName,
                               {primitive("currentLevel", PrimitiveType::Int32),
                                primitive("totalGameCount", PrimitiveType::Int32),
                                primitive("goldCount", PrimitiveType::Single),
                                text("selectedLanguage"),
                                primitive("masterVolume", PrimitiveType::Int32),
                                primitive("musicVolume", PrimitiveType::Int32),
                                primitive("effectsVolume", PrimitiveType::Int32),
                                primitive("maxScore", PrimitiveType::Single),
                                {"collection", BinaryType::SystemClass, PrimitiveType::None, kListTypeName, 0},
                                text("selectedSkin")},
                               kLibraryId);
    w.int32(currentLevel);
    w.int32(totalGameCount);
    w.single(goldCount);
    w.stringValue(selectedLanguage);
    w.int32(masterVolume);
    w.int32(musicVolume);
    w.int32(effectsVolume);
    w.single(maxScore);
    // The root holds just a reference to the list. The list's own record has to wait until
    // selectedSkin, the last root member, is written, so the id is kept for later.
    std::int32_t listId = 0;
    if (collection) {
        listId = w.allocateId();
        w.reference(listId);
    } else {
        w.null();
    }
    // An absent skin still takes up its member position, so a null is written rather than nothing.
    if (selectedSkin) w.stringValue(*selectedSkin); else w.null();

    if (collection) {
        const auto size = static_cast<std::int32_t>(collection->items.size());
        // The items can outnumber the capacity when they were filled without add. Taking the
        // larger number keeps the null count below from going negative: 5 items with capacity 0
        // give an array of 5 and no nulls.
        const std::int32_t capacity = std::max(collection->capacity, size);
        const std::int32_t itemsId = w.allocateId();
        w.systemClassWithMembersAndTypes(listId, kListTypeName,
                                         {{"_items", BinaryType::StringArray, PrimitiveType::None, {}, 0},
                                          primitive("_size", PrimitiveType::Int32),
                                          primitive("_version", PrimitiveType::Int32)});
        w.reference(itemsId);
        w.int32(size);
        w.int32(collection->version);
        w.arraySingleString(itemsId, capacity);
        for (auto& item : collection->items) w.stringValue(item);
        // The array record promised capacity slots, so the rest must be filled: 5 items with
        // capacity 8 are followed by 3 nulls.
        w.nulls(capacity - size);
    }
    w.end();
    return w.take();
}

SaveGameData SaveGameData::fromNrbf(std::span<const std::uint8_t> bytes) {
    const nrbf::Document doc = nrbf::read(bytes);
    const nrbf::Object& root = doc.root();
    if (root.kind != nrbf::Object::Kind::Class) fail("the root object is not a class record");
    SaveGameData d;
    d.currentLevel = int32Member(doc, root, "currentLevel");
    d.totalGameCount = int32Member(doc, root, "totalGameCount");
    d.goldCount = floatMember(doc, root, "goldCount");
    auto language = textOf(doc, doc.member(root, "selectedLanguage"), "member 'selectedLanguage'");
    // The language is required, unlike the collection and the skin, where null is a valid stored
    // state and stays an empty optional.
    if (!language) fail("member 'selectedLanguage' is null");
    d.selectedLanguage = *language;
    d.masterVolume = int32Member(doc, root, "masterVolume");
    d.musicVolume = int32Member(doc, root, "musicVolume");
    d.effectsVolume = int32Member(doc, root, "effectsVolume");
    d.maxScore = floatMember(doc, root, "maxScore");
    d.collection = listMember(doc, root);
    d.selectedSkin = textOf(doc, doc.member(root, "selectedSkin"), "member 'selectedSkin'");
    return d;
}

} // namespace TolvarLib
