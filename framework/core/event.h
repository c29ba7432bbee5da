// The record that travels on the event bus: a name that finds the listeners
// and one payload value.
#pragma once
#include "framework/core/type_name.h"
#include <string>
#include <utility>

namespace TolvarLib {

template <class TEventData>
class Event {
public:
    using DataType = TEventData;

    Event(std::string eventName, TEventData data) : _eventName(std::move(eventName)), _data(std::move(data)) {}
    virtual ~Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    virtual const std::string& eventName() const { return _eventName; }
    void setEventName(std::string name) { _eventName = std::move(name); }

    const TEventData& data() const { return _data; }
    TEventData& data() { return _data; }
    void setData(TEventData data) { _data = std::move(data); }

    virtual std::string toString() const { return "Event with type of data " + simpleTypeName<TEventData>(); }

private:
    std::string _eventName;
    TEventData _data;
};

} // namespace TolvarLib
