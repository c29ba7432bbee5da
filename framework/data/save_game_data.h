// The legacy single-file progress record and its MS-NRBF form: one
// SaveGameData class record, its members in declared order, the collection as
// a generic list object (_items, _size, _version) whose string array is as
// long as the list's capacity, with null slots past its size.
#pragma once
#include "framework/data/nrbf.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TolvarLib {

// A growable list of texts that keeps what the stored list object holds
// besides its items: the storage length and the change counter.
struct TextList {
    std::vector<std::string> items;
    std::int32_t capacity = 0;
    std::int32_t version = 0;

    // Grows the storage the way the runtime's list does: 4, then doubling.
    void add(std::string item);
    bool operator==(const TextList&) const = default;
};

struct SaveGameData {
    std::int32_t currentLevel = 1;
    std::int32_t totalGameCount = 0;
    float goldCount = 0;
    std::string selectedLanguage = "EN";
    std::int32_t masterVolume = 100;
    std::int32_t musicVolume = 100;
    std::int32_t effectsVolume = 100;
    float maxScore = 0;
    std::optional<TextList> collection = TextList{};  // none when a stored file has none
    std::optional<std::string> selectedSkin;

    // "Last level: {0}, totalGameCount: {1}"
    std::string toString() const;
    bool operator==(const SaveGameData&) const = default;

    static constexpr const char* kClassName = "SaveGameData";
    static constexpr const char* kLibraryName = "JellyRace.Framework, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr const char* kListTypeName =
        "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
        "PublicKeyToken=b77a5c561934e089]]";

    // The whole stream, from header to MessageEnd.
    rt::Bytes toNrbf() const;
    // The root object's members by name, whatever the library and type names;
    // SaveFormatError naming the member when one is missing or of the wrong kind.
    static SaveGameData fromNrbf(std::span<const std::uint8_t> bytes);
};

} // namespace TolvarLib
