// Random draws on the runtime's one seedable source.
#pragma once
#include "platform/runtime/shared_random.h"
#include "platform/math/vector.h"
#include <iterator>
#include <stdexcept>

namespace TolvarLib::RandomExtensions {

// Between v.x and v.y, both included.
inline float randomBetweenXY(rt::Vector2 v) { return rt::Random::range(v.x, v.y); }

// From int(v.x) to int(v.y) inclusive; each bound truncated toward zero.
inline int randomBetweenXYInt(rt::Vector2 v) {
    return rt::Random::range(static_cast<int>(v.x), static_cast<int>(v.y) + 1);
}

// The element at a uniformly random index in [0, size).
template <class Collection>
auto& getRandomElement(Collection& collection) {
    auto count = static_cast<int>(std::size(collection));
    if (count == 0) throw std::out_of_range("[RandomExtensions::getRandomElement] the collection is empty");
    auto it = std::begin(collection);
    std::advance(it, rt::Random::range(0, count));
    return *it;
}

} // namespace TolvarLib::RandomExtensions
