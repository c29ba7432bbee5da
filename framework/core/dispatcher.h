// The event bus. Handlers are registered per event name under a listener key
// (the subscribing component's scene object, or the process-wide global
// listener). Deliveries:
//   global    every listener of the name, in first-insertion order, over a
//             snapshot of the keys; each listener runs inside its own failure
//             guard (failures are logged, the others still run);
//   local     only the sender component's own scene object; failures reach the caller;
//   propagate the nearest listening object from the sender's object up to the
//             root, with that object's Transform as sender; failures are logged.
// The stored handler is type-erased; asking for it with another payload type
// is a TypeMismatchError.
#pragma once
#include "framework/core/event_handler.h"
#include "framework/core/singleton.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace TolvarLib {

// Identity of a listener. Engine objects are told apart by instance id too, so
// a stale entry never matches a new object that reuses the same address.
class ListenerKey {
public:
    ListenerKey(const rt::Object* object) : _ptr(object), _id(object ? object->instanceId() : 0) {}
    ListenerKey(const rt::Object& object) : ListenerKey(&object) {}
    ListenerKey(const void* object) : _ptr(object) {}

    const void* pointer() const { return _ptr; }
    bool operator==(const ListenerKey&) const = default;
    size_t hash() const { return std::hash<const void*>()(_ptr) ^ (std::hash<uint64_t>()(_id) << 1); }

private:
    const void* _ptr = nullptr;
    uint64_t _id = 0;
};

class Dispatcher : public SingletonDontDestroy<Dispatcher> {
public:
    // Type-erased handler value of one listener.
    struct StoredHandler {
        explicit StoredHandler(const std::type_info& t) : payload(t) {}
        virtual ~StoredHandler() = default;
        virtual std::string payloadName() const = 0;
        const std::type_info& payload;
    };
    template <class T>
    struct StoredHandlerOf final : StoredHandler {
        explicit StoredHandlerOf(EventHandler<T> h) : StoredHandler(typeid(T)), value(std::move(h)) {}
        std::string payloadName() const override { return simpleTypeName<T>(); }
        EventHandler<T> value;
    };

    // The listeners of one event name, in the order their keys were first inserted.
    class ListenerTable {
    public:
        struct Entry {
            ListenerKey key;
            std::shared_ptr<const StoredHandler> handler;
        };
        Entry* find(const ListenerKey& key);
        void insert(const ListenerKey& key, std::shared_ptr<const StoredHandler> handler);
        void erase(const ListenerKey& key);
        bool empty() const { return _entries.empty(); }
        size_t size() const { return _entries.size(); }
        std::vector<ListenerKey> keys() const;

    private:
        struct KeyHash {
            size_t operator()(const ListenerKey& k) const { return k.hash(); }
        };
        std::list<Entry> _entries;
        std::unordered_map<ListenerKey, std::list<Entry>::iterator, KeyHash> _index;
    };

    // The key of handlers registered without a listener (one per process).
    static ListenerKey globalListener();

    template <class T>
    void add(const std::string& eventName, const EventHandler<T>& handler) {
        add(eventName, globalListener(), handler);
    }

    template <class T>
    void add(const std::string& eventName, const ListenerKey& listener, const EventHandler<T>& handler) {
        auto it = _listeners.find(eventName);
        if (it == _listeners.end()) {
            auto table = std::make_shared<ListenerTable>();
            table->insert(listener, store(handler));
            _listeners.emplace(eventName, std::move(table));
            return;
        }
        ListenerTable& table = *it->second;
        if (auto* entry = table.find(listener))
            entry->handler = store(retrieve<T>(*entry->handler, eventName) + handler);
        else
            table.insert(listener, store(handler));
    }

    template <class T>
    void remove(const std::string& eventName, const EventHandler<T>& handler) {
        remove(eventName, globalListener(), handler);
    }

    template <class T>
    void remove(const std::string& eventName, const ListenerKey& listener, const EventHandler<T>& handler) {
        auto it = _listeners.find(eventName);
        if (it == _listeners.end()) return;
        ListenerTable& table = *it->second;
        if (auto* entry = table.find(listener)) {
            const EventHandler<T>& current = retrieve<T>(*entry->handler, eventName);
            if (current.empty())
                throw std::runtime_error(
                    "[Dispatcher::remove<TEventData>] multicastHandler is null, cannot operate subtutive operation.");
            EventHandler<T> rest = current - handler;
            if (!rest.empty()) entry->handler = store(std::move(rest));
            else table.erase(listener);
        }
        if (table.empty()) _listeners.erase(it);
    }

    template <class T>
    void dispatch(rt::Object* sender, const Event<T>& eventData, bool localPropagation = false) {
        if (localPropagation) {
            dispatchLocal(sender, eventData);
            return;
        }
        auto it = _listeners.find(eventData.eventName());
        if (it == _listeners.end()) return;
        // Handlers may add, remove and dispatch while this runs: iterate a snapshot
        // and keep the table alive even if its name is taken out meanwhile.
        std::shared_ptr<ListenerTable> table = it->second;
        const std::vector<ListenerKey> keys = table->keys();
        for (const ListenerKey& key : keys) {
            try {
                auto* entry = table->find(key);
                if (!entry)
                    throw std::out_of_range("[Dispatcher::dispatch] a listener of '" + eventData.eventName() +
                                            "' was removed during the dispatch");
                std::shared_ptr<const StoredHandler> stored = entry->handler;
                const EventHandler<T>& handler = retrieve<T>(*stored, eventData.eventName());
                if (handler.empty()) {
                    rt::Log::error("[Dispatcher::dispatch] Why try to call multicastDeelgate with zero invocation list?");
                    continue;
                }
                handler(sender, eventData);
            } catch (const std::exception& e) {
                rt::Log::error(e.what());
            } catch (...) {
                rt::Log::error("[Dispatcher::dispatch] a handler of '" + eventData.eventName() + "' failed");
            }
        }
    }

    template <class T>
    void propagate(rt::Object* sender, const Event<T>& eventData) {
        try {
            auto* component = dynamic_cast<rt::Component*>(sender);
            if (!component) throw NullReferenceError("[Dispatcher::propagate] the sender must be a component");
            auto it = _listeners.find(eventData.eventName());
            if (it == _listeners.end()) return;
            std::shared_ptr<ListenerTable> table = it->second;
            for (rt::Transform* node = &component->transform(); node; node = node->parent()) {
                auto* entry = table->find(ListenerKey(&node->gameObject()));
                if (!entry) continue;
                std::shared_ptr<const StoredHandler> stored = entry->handler;
                const EventHandler<T>& handler = retrieve<T>(*stored, eventData.eventName());
                rt::Ref<rt::Transform> alive(node);
                handler(node, eventData);
                if (alive && node->parent()) propagateRecursively(*table, handler, node->parent(), eventData);
                return;
            }
        } catch (const std::exception& e) {
            rt::Log::error(e.what());
        }
    }

    // Continues a propagation above the first listener while the node itself is
    // a key of the table (keys made by addListener are scene objects, never
    // nodes, so with them it delivers nothing further).
    template <class T>
    void propagateRecursively(ListenerTable& innerDict, const EventHandler<T>& multicastDelegate,
                              rt::Transform* listener, const Event<T>& eventData) {
        while (listener && innerDict.find(ListenerKey(listener))) {
            rt::Ref<rt::Transform> alive(listener);
            multicastDelegate(listener, eventData);
            listener = alive ? listener->parent() : nullptr;
        }
    }

    // Inspection.
    bool hasListeners(const std::string& eventName) const { return _listeners.count(eventName) != 0; }
    size_t listenerCount(const std::string& eventName) const;
    std::vector<ListenerKey> listenerKeys(const std::string& eventName) const;
    // The stored handler of a listener (no handler when absent).
    template <class T>
    EventHandler<T> handlerOf(const std::string& eventName, const ListenerKey& listener) const {
        auto it = _listeners.find(eventName);
        if (it == _listeners.end()) return {};
        auto* entry = it->second->find(listener);
        return entry ? retrieve<T>(*entry->handler, eventName) : EventHandler<T>();
    }

private:
    template <class T>
    static std::shared_ptr<const StoredHandler> store(EventHandler<T> handler) {
        return std::make_shared<const StoredHandlerOf<T>>(std::move(handler));
    }

    template <class T>
    static const EventHandler<T>& retrieve(const StoredHandler& stored, const std::string& eventName) {
        if (stored.payload != typeid(T))
            throw TypeMismatchError("[Dispatcher] the handler of '" + eventName + "' takes Event<" +
                                    stored.payloadName() + ">, not Event<" + simpleTypeName<T>() + ">");
        return static_cast<const StoredHandlerOf<T>&>(stored).value;
    }

    template <class T>
    void dispatchLocal(rt::Object* sender, const Event<T>& eventData) {
        auto* component = dynamic_cast<rt::Component*>(sender);
        if (!component) throw NullReferenceError("[Dispatcher::dispatch] a local dispatch needs a component as sender");
        auto it = _listeners.find(eventData.eventName());
        if (it == _listeners.end()) return;
        std::shared_ptr<ListenerTable> table = it->second;
        auto* entry = table->find(ListenerKey(&component->gameObject()));
        if (!entry) return;
        std::shared_ptr<const StoredHandler> stored = entry->handler;
        retrieve<T>(*stored, eventData.eventName())(sender, eventData);
    }

    std::unordered_map<std::string, std::shared_ptr<ListenerTable>> _listeners;
};

} // namespace TolvarLib
