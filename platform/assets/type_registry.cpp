/*
 * Maps type names to entries and types to names. Entries live only in the name map, so a lookup by
 * type first gets the name and then the entry.
 */
#include "platform/assets/type_registry.h"
#include <stdexcept>

namespace rt {

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry r;
    return r;
}

void TypeRegistry::add(Entry e) {
    auto it = byName_.find(e.name);
    if (it != byName_.end() && it->second.type != e.type)
        throw std::logic_error("type name '" + e.name + "' registered twice for different types");
    // Must come before the move below, which empties e. Registering a type again under another
    // name makes that its current name, and the older name still finds its entry.
    byType_[e.type] = e.name;
    byName_[e.name] = std::move(e);
}

const TypeRegistry::Entry* TypeRegistry::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

const TypeRegistry::Entry* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : find(it->second);
}

std::string TypeRegistry::nameOf(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? type.name() : it->second;
}

} // namespace rt
