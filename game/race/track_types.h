// The jelly shapes (defined with the jelly body, which needs them too) and the
// gate kinds, shared by the track and the racers. Documents may write either
// by name ("CUBE", "TREE_TOP").
#pragma once
#include "game/jelly/jelly_state.h"
#include "platform/assets/fields.h"
#include <cstdint>
#include <string>

// Gate kinds come in families of ten: the family's plain gate, then its variants.
enum class ObstackleType : std::int32_t {
    NONE = 0,
    COOKIE = 10,
    COOKIE_TOP = 11,
    COOKIE_LEFT = 12,
    COOKIE_RIGHT = 13,
    COOKIE_BOTTOM = 14,
    TREE = 20,
    TREE_TOP = 21,
    TREE_LEFT = 22,
    TREE_RIGHT = 23,
    TREE_BOTTOM = 24,
    BUTTERFLY = 30,
    BUTTERFLY_TOP = 31,
    BUTTERFLY_LEFT = 32,
    BUTTERFLY_RIGHT = 33,
    BUTTERFLY_BOTTOM = 34,
};

// Indexed by value; the gaps between families are empty names, which no
// document can name (the codec below rejects them).
RT_ENUM_NAMES(ObstackleType, "NONE", "", "", "", "", "", "", "", "", "", "COOKIE", "COOKIE_TOP", "COOKIE_LEFT",
              "COOKIE_RIGHT", "COOKIE_BOTTOM", "", "", "", "", "", "TREE", "TREE_TOP", "TREE_LEFT", "TREE_RIGHT",
              "TREE_BOTTOM", "", "", "", "", "", "BUTTERFLY", "BUTTERFLY_TOP", "BUTTERFLY_LEFT", "BUTTERFLY_RIGHT",
              "BUTTERFLY_BOTTOM")

// The name as the game prints it; a value without a name prints as its number.
std::string obstackleTypeName(ObstackleType type);
// False for a value that is neither an enumerator nor a kind of the asset root's gate kind table.
bool isObstackleType(std::int32_t value);
// The kind of that name, false when there is none.
bool obstackleTypeNamed(const std::string& name, ObstackleType& type);
// "NONE, COOKIE, ...": every kind a document may name.
std::string obstackleTypeNames();
// " (did you mean 'X'?)" for the known kind nearest to a misspelt name, or "".
std::string obstackleTypeHint(const std::string& name);

// Gate kinds are sparse and designers add their own (gate_kinds.h), so the
// index-based enum reading does not fit them: a known name or value is
// accepted, anything else is an error that lists the known names.
template <>
struct rt::FieldCodec<ObstackleType> {
    static void read(const Json& j, ObstackleType& v, FieldIO& io, std::string_view n) {
        if (j.is_number_integer()) {
            int value = j.get<int>();
            if (!isObstackleType(value)) io.fail(n, "unknown ObstackleType value " + std::to_string(value) + " (valid: " + obstackleTypeNames() + ")");
            v = static_cast<ObstackleType>(value);
            return;
        }
        if (j.is_string()) {
            const std::string& text = j.get_ref<const std::string&>();
            if (obstackleTypeNamed(text, v)) return;
            io.fail(n, "unknown enum value '" + text + "'" + obstackleTypeHint(text) + " (valid: " + obstackleTypeNames() + ")");
        }
        io.fail(n, std::string("expected an enum value, found ") + j.type_name());
    }
    static void write(Json& j, const ObstackleType& v, FieldIO&, std::string_view) { j = static_cast<int>(v); }
};
