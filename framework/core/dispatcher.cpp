/*
 * Holds the untemplated part of the event bus. A listener table pairs a list, which keeps
 * insertion order, with a hash index of iterators into it, so lookups need no scan; both must
 * change together.
 */
#include "framework/core/dispatcher.h"
#include "platform/assets/type_registry.h"

namespace TolvarLib {

RT_REGISTER_COMPONENT(Dispatcher)

namespace {
// An otherwise empty object whose identity is the global listener key.
struct GlobalListenerObject {
    char unused = 0;
};
} // namespace

ListenerKey Dispatcher::globalListener() {
    static const GlobalListenerObject object;
    return ListenerKey(static_cast<const void*>(&object));
}

Dispatcher::ListenerTable::Entry* Dispatcher::ListenerTable::find(const ListenerKey& key) {
    auto it = _index.find(key);
    return it == _index.end() ? nullptr : &*it->second;
}

// The key must be absent: for a duplicate, emplace() would keep the old iterator while the list
// gained a second entry.
void Dispatcher::ListenerTable::insert(const ListenerKey& key, std::shared_ptr<const StoredHandler> handler) {
    _entries.push_back(Entry{key, std::move(handler)});
    _index.emplace(key, std::prev(_entries.end()));
}

void Dispatcher::ListenerTable::erase(const ListenerKey& key) {
    auto it = _index.find(key);
    if (it == _index.end()) return;
    // The list node goes first, because erasing the index entry invalidates the iterator that
    // leads to it.
    _entries.erase(it->second);
    _index.erase(it);
}

// Returns copies, so a caller can walk the keys while handlers change the table.
std::vector<ListenerKey> Dispatcher::ListenerTable::keys() const {
    std::vector<ListenerKey> out;
    out.reserve(_entries.size());
    for (auto& e : _entries) out.push_back(e.key);
    return out;
}

size_t Dispatcher::listenerCount(const std::string& eventName) const {
    auto it = _listeners.find(eventName);
    return it == _listeners.end() ? 0 : it->second->size();
}

std::vector<ListenerKey> Dispatcher::listenerKeys(const std::string& eventName) const {
    auto it = _listeners.find(eventName);
    return it == _listeners.end() ? std::vector<ListenerKey>{} : it->second->keys();
}

} // namespace TolvarLib
