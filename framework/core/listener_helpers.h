// How components use the event bus. Each helper asks for the dispatcher
// (creating it when there is none) and silently does nothing once it is gone.
// Listeners subscribed here are keyed by the component's scene object, so two
// components on one object share an entry.
#pragma once
#include "framework/core/dispatcher.h"

namespace TolvarLib {
namespace TolvarExtensions {

template <class T>
void addListener(rt::Component& child, const std::string& eventName, const EventHandler<T>& handler) {
    if (Dispatcher* d = SingletonDontDestroy<Dispatcher>::instance()) d->add(eventName, &child.gameObject(), handler);
}
template <class T>
void removeListener(rt::Component& child, const std::string& eventName, const EventHandler<T>& handler) {
    if (Dispatcher* d = SingletonDontDestroy<Dispatcher>::instance()) d->remove(eventName, &child.gameObject(), handler);
}
template <class T>
void dispatchEvent(rt::Component& child, const Event<T>& e, bool localPropagation = false) {
    if (Dispatcher* d = SingletonDontDestroy<Dispatcher>::instance()) d->dispatch(&child, e, localPropagation);
}
template <class T>
void propagateEvent(rt::Component& child, const Event<T>& e) {
    if (Dispatcher* d = SingletonDontDestroy<Dispatcher>::instance()) d->propagate(&child, e);
}

} // namespace TolvarExtensions

// Also reachable unqualified inside TolvarLib (and by argument lookup on EventHandler/Event).
using TolvarExtensions::addListener;
using TolvarExtensions::dispatchEvent;
using TolvarExtensions::propagateEvent;
using TolvarExtensions::removeListener;

} // namespace TolvarLib
