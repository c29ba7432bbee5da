/*
 * Gives every new object the next id, counted atomically from 1, and its own life token.
 */
#include "platform/object/object.h"
#include <atomic>

namespace rt {

namespace {
std::atomic<uint64_t> nextObjectId{1};
}

Object::Object() : id_(nextObjectId++), token_(std::make_shared<int>(0)) {}
Object::~Object() = default;

} // namespace rt
