/*
 * Looks up a shape's name by enum value, range-checking first because a cast can yield any
 * integer.
 */
#include "game/jelly/jelly_state.h"
#include <stdexcept>
#include <string>

const char* jellyStateName(JellyState state) {
    int i = static_cast<int>(state);
    if (i < 0 || i >= kJellyStateCount) throw std::out_of_range("JellyState " + std::to_string(i) + " does not exist");
    return rt::EnumNames<JellyState>::names()[size_t(i)].data();
}
