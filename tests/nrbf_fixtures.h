// MS-NRBF streams assembled byte by byte from the published record layouts,
// standing in for files written by other conforming implementations.
#pragma once
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace jrtest {

struct NrbfBytes {
    std::vector<std::uint8_t> b;
    NrbfBytes& u8(std::uint8_t v) { b.push_back(v); return *this; }
    NrbfBytes& i32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    NrbfBytes& f32(float v) { return i32(std::bit_cast<std::int32_t>(v)); }
    // LengthPrefixedString: 7-bit groups, low first.
    NrbfBytes& str(const std::string& s) {
        std::uint32_t n = static_cast<std::uint32_t>(s.size());
        while (n >= 0x80) { b.push_back(static_cast<std::uint8_t>(n | 0x80)); n >>= 7; }
        b.push_back(static_cast<std::uint8_t>(n));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    NrbfBytes& header(std::int32_t rootId) { return u8(0x00).i32(rootId).i32(-1).i32(1).i32(0); }
};

inline const std::string kForeignListType =
    "System.Collections.Generic.List`1[[System.String, corlib-other, Version=9.9.0.0]]";

// A SaveGameData written by another implementation: its own library id and
// names, two volume members swapped (members are found by name), the skin
// text met again inside the list as a reference, an equal text that is a
// distinct instance written twice, a list of 3 items in storage of 8 whose
// spare slots are one null run, and an old tail after MessageEnd.
// Values: level 5, 12 games, gold 250.5, "German", master 80, music 70,
// effects 60, best 1234.25, collection [hat, skin_red, hat], skin "skin_red".
inline std::vector<std::uint8_t> foreignSaveGameData() {
    NrbfBytes s;
    s.header(1);
    s.u8(0x0C).i32(7).str("Game.Saves, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null");  // BinaryLibrary
    s.u8(0x05).i32(1).str("Legacy.Profile.SaveGameData").i32(10);  // ClassWithMembersAndTypes
    for (const char* m : {"currentLevel", "totalGameCount", "goldCount", "selectedLanguage", "masterVolume",
                          "effectsVolume", "musicVolume", "maxScore", "collection", "selectedSkin"})
        s.str(m);
    for (std::uint8_t t : {0, 0, 0, 1, 0, 0, 0, 0, 3, 1}) s.u8(t);  // Primitive x3, String, Primitive x4, SystemClass, String
    s.u8(8).u8(8).u8(11).u8(8).u8(8).u8(8).u8(11).str(kForeignListType);  // Int32 Int32 Single Int32 x3 Single, list type
    s.i32(7);                                                              // library id
    s.i32(5).i32(12).f32(250.5f);
    s.u8(0x06).i32(3).str("German");  // BinaryObjectString
    s.i32(80).i32(60).i32(70).f32(1234.25f);
    s.u8(0x09).i32(4);                  // collection: MemberReference to the list below
    s.u8(0x06).i32(5).str("skin_red");  // selectedSkin
    s.u8(0x04).i32(4).str(kForeignListType).i32(3).str("_items").str("_size").str("_version");  // SystemClassWithMembersAndTypes
    s.u8(6).u8(0).u8(0).u8(8).u8(8);    // StringArray, Primitive Int32 x2
    s.u8(0x09).i32(6).i32(3).i32(5);    // _items -> 6, _size 3, _version 5
    s.u8(0x11).i32(6).i32(8);           // ArraySingleString, length 8
    s.u8(0x06).i32(8).str("hat");
    s.u8(0x09).i32(5);                  // the skin's text again
    s.u8(0x06).i32(9).str("hat");
    s.u8(0x0D).u8(5);                   // ObjectNullMultiple256: the 5 spare slots
    s.u8(0x0B);                         // MessageEnd
    s.str("stale tail of a longer record");
    return s.b;
}

} // namespace jrtest
