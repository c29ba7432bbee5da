/*
 * Gives each property name an integer that stays the same for the life of the process, and each
 * render device a number of its own.
 */
#include "platform/render/render_device.h"
#include <atomic>
#include <deque>
#include <unordered_map>

namespace rt {
namespace {

struct Interner {
    std::unordered_map<std::string, int> ids;
    // A name's id is its index here; appending to a deque leaves the references returned by
    // propertyName valid.
    std::deque<std::string> names;
};
Interner& interner() {
    static Interner i;
    return i;
}

} // namespace

int propertyId(std::string_view name) {
    Interner& in = interner();
    auto it = in.ids.find(std::string(name));
    if (it != in.ids.end()) return it->second;
    int id = int(in.names.size());
    in.names.emplace_back(name);
    in.ids.emplace(in.names.back(), id);
    return id;
}

const std::string& propertyName(int id) {
    static const std::string none;
    Interner& in = interner();
    return id >= 0 && size_t(id) < in.names.size() ? in.names[size_t(id)] : none;
}

RenderDevice::RenderDevice() {
    static std::atomic<uint64_t> counter{0};
    id_ = ++counter;
}

} // namespace rt
