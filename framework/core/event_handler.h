// A multicast event handler: an ordered list of callables, each a (target,
// member function) pair, a free function or a stored callable. Two single
// callables are equal when target and function are equal, so a component can
// unsubscribe with a freshly built handler from the same object and method.
#pragma once
#include "framework/core/event.h"
#include "platform/object/object.h"
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace TolvarLib {

// A stored handler was made for another payload type than the one asked for.
class TypeMismatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operation needed an object (or a component) and was given none.
class NullReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class TEventData>
class EventHandler {
public:
    using EventType = Event<TEventData>;
    using Function = void (*)(rt::Object* sender, const EventType& eventData);

    // "No handler".
    EventHandler() = default;
    EventHandler(std::nullptr_t) {}

    EventHandler(Function function) {
        if (function) _list.push_back(std::make_shared<FreeSlot>(function));
    }

    template <class Target, class C>
        requires std::is_convertible_v<Target*, C*>
    EventHandler(Target* target, void (C::*method)(rt::Object*, const EventType&)) {
        if (!target) throw NullReferenceError("[EventHandler] a member handler needs a target object");
        _list.push_back(std::make_shared<MemberSlot<C, decltype(method)>>(static_cast<C*>(target), method));
    }

    template <class Target, class C>
        requires std::is_convertible_v<const Target*, const C*>
    EventHandler(const Target* target, void (C::*method)(rt::Object*, const EventType&) const) {
        if (!target) throw NullReferenceError("[EventHandler] a member handler needs a target object");
        _list.push_back(std::make_shared<MemberSlot<const C, decltype(method)>>(static_cast<const C*>(target), method));
    }

    // Any callable (a lambda); it equals only copies of this handler value.
    template <class F>
        requires std::is_invocable_v<F&, rt::Object*, const EventType&>
    static EventHandler fromCallable(F callable) {
        EventHandler h;
        h._list.push_back(std::make_shared<CallableSlot<F>>(std::move(callable)));
        return h;
    }

    // Runs every callable in order; a failing one stops the rest. The value must
    // not be reassigned while it runs (the dispatcher calls immutable stored copies).
    void operator()(rt::Object* sender, const EventType& eventData) const {
        for (auto& slot : _list) slot->invoke(sender, eventData);
    }
    void invoke(rt::Object* sender, const EventType& eventData) const { (*this)(sender, eventData); }

    bool empty() const { return _list.empty(); }
    explicit operator bool() const { return !_list.empty(); }
    size_t invocationCount() const { return _list.size(); }

    // Appends other's list.
    EventHandler& operator+=(const EventHandler& other) {
        _list.insert(_list.end(), other._list.begin(), other._list.end());
        return *this;
    }
    friend EventHandler operator+(EventHandler a, const EventHandler& b) { return a += b; }

    // Takes away the last occurrence of other's whole list; unchanged if not contained.
    EventHandler& operator-=(const EventHandler& other) {
        size_t n = other._list.size();
        if (n == 0 || n > _list.size()) return *this;
        for (size_t start = _list.size() - n + 1; start-- > 0;) {
            bool match = true;
            for (size_t i = 0; i < n && match; ++i) match = _list[start + i]->equals(*other._list[i]);
            if (match) {
                _list.erase(_list.begin() + static_cast<std::ptrdiff_t>(start),
                            _list.begin() + static_cast<std::ptrdiff_t>(start + n));
                break;
            }
        }
        return *this;
    }
    friend EventHandler operator-(EventHandler a, const EventHandler& b) { return a -= b; }

    friend bool operator==(const EventHandler& a, const EventHandler& b) {
        if (a._list.size() != b._list.size()) return false;
        for (size_t i = 0; i < a._list.size(); ++i)
            if (!a._list[i]->equals(*b._list[i])) return false;
        return true;
    }

private:
    struct Slot {
        virtual ~Slot() = default;
        virtual void invoke(rt::Object* sender, const EventType& e) const = 0;
        virtual bool equals(const Slot& other) const = 0;
    };

    struct FreeSlot final : Slot {
        explicit FreeSlot(Function f) : fn(f) {}
        void invoke(rt::Object* s, const EventType& e) const override { fn(s, e); }
        bool equals(const Slot& o) const override {
            auto* p = dynamic_cast<const FreeSlot*>(&o);
            return p && p->fn == fn;
        }
        Function fn;
    };

    template <class C, class M>
    struct MemberSlot final : Slot {
        MemberSlot(C* t, M m) : target(t), method(m) {
            // A destroyed object cannot be called; remember its liveness when it has one.
            if constexpr (std::is_base_of_v<rt::Object, std::remove_const_t<C>>) {
                life = static_cast<const rt::Object*>(t)->lifeToken();
                tracked = true;
            }
        }
        void invoke(rt::Object* s, const EventType& e) const override {
            if (tracked && life.expired())
                throw NullReferenceError("[EventHandler] the target of " + simpleTypeName<std::remove_const_t<C>>() +
                                         " handler has been destroyed");
            (target->*method)(s, e);
        }
        bool equals(const Slot& o) const override {
            auto* p = dynamic_cast<const MemberSlot*>(&o);
            return p && p->target == target && p->method == method;
        }
        C* target;
        M method;
        std::weak_ptr<int> life;
        bool tracked = false;
    };

    template <class F>
    struct CallableSlot final : Slot {
        explicit CallableSlot(F f) : fn(std::move(f)) {}
        void invoke(rt::Object* s, const EventType& e) const override { fn(s, e); }
        bool equals(const Slot& o) const override { return &o == this; }
        mutable F fn;
    };

    std::vector<std::shared_ptr<const Slot>> _list;
};

} // namespace TolvarLib
