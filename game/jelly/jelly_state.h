// The jelly shapes. Shared by the jelly body (shape meshes, outlines) and the
// track (which shapes a gate lets through); documents may use the names.
#pragma once
#include "platform/assets/fields.h"

enum class JellyState : int {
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

inline constexpr int kJellyStateCount = 13;

RT_ENUM_NAMES(JellyState, "SPHERE", "CYLINDER", "CUBE", "STAR", "TRIANGLE", "TRISTAR", "BUTTERFLY", "COOKIE", "TREE",
              "HEARTH", "HEXAGON", "RECTANGLE", "TRAPEZOID")

// "SPHERE" ... "TRAPEZOID"; throws std::out_of_range for a value outside the enum.
const char* jellyStateName(JellyState state);
