// The jelly shapes and the gate kinds, shared by the track, the racers and the
// jelly body. Documents may write either kind by name ("CUBE", "TREE_TOP").
#pragma once
#include "platform/assets/fields.h"
#include <cstdint>
#include <string>

enum class JellyState : std::int32_t {
    SPHERE = 0,
    CYLINDER = 1,
    CUBE = 2,
    STAR = 3,
    TRIANGLE = 4,
    TRISTAR = 5,
    BUTTERFLY = 6,
    COOKIE = 7,
    TREE = 8,
    HEARTH = 9,
    HEXAGON = 10,
    RECTANGLE = 11,
    TRAPEZOID = 12,
};
RT_ENUM_NAMES(JellyState, "SPHERE", "CYLINDER", "CUBE", "STAR", "TRIANGLE", "TRISTAR", "BUTTERFLY", "COOKIE", "TREE",
              "HEARTH", "HEXAGON", "RECTANGLE", "TRAPEZOID")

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

// The names as the game prints them; values without a name print as their number.
std::string jellyStateName(JellyState state);
std::string obstackleTypeName(ObstackleType type);
// False for a value that is not one of the enumerators.
bool isObstackleType(std::int32_t value);

// Gate kinds are sparse, so the index-based enum reading does not fit them:
// a name or one of the declared values is accepted, anything else is an error.
template <>
struct rt::FieldCodec<ObstackleType> {
    static void read(const Json& j, ObstackleType& v, FieldIO& io, std::string_view n) {
        if (j.is_number_integer()) {
            int value = j.get<int>();
            if (!isObstackleType(value)) io.fail(n, "unknown ObstackleType value " + std::to_string(value));
            v = static_cast<ObstackleType>(value);
            return;
        }
        if (j.is_string()) {
            const auto& names = EnumNames<ObstackleType>::names();
            const std::string& text = j.get_ref<const std::string&>();
            for (size_t i = 0; i < names.size(); ++i)
                if (!names[i].empty() && names[i] == text) {
                    v = static_cast<ObstackleType>(i);
                    return;
                }
            io.fail(n, "unknown enum value '" + text + "'");
        }
        io.fail(n, std::string("expected an enum value, found ") + j.type_name());
    }
    static void write(Json& j, const ObstackleType& v, FieldIO&, std::string_view) { j = static_cast<int>(v); }
};
