// One node of a motion path with its two Bezier handles. Handles are absolute
// world positions. controlPoint0 is the first anchor's outgoing handle and
// every later anchor's incoming one; controlPoint1 is the outgoing handle of
// every anchor but the first.
//
// Paths keep their anchors as shared nodes (AnchorPointList) so that a path's
// start and end anchors can name list entries, and so that copy() shares one
// list between paths.
#pragma once
#include "platform/assets/fields.h"
#include "platform/math/math.h"
#include <memory>
#include <vector>

namespace TolvarLib {

class AnchorPoint : public rt::Serializable {
public:
    rt::Vector3 position;
    rt::Quaternion rotation = rt::Quaternion::identity();
    rt::Vector3 controlPoint0;
    rt::Vector3 controlPoint1;

    AnchorPoint() = default;
    explicit AnchorPoint(rt::Vector3 position) : position(position) {}
    AnchorPoint(rt::Vector3 position, const rt::Quaternion& rotation) : position(position), rotation(rotation) {}
    AnchorPoint(rt::Vector3 position, const rt::Quaternion& rotation, rt::Vector3 controlPoint0)
        : position(position), rotation(rotation), controlPoint0(controlPoint0) {}
    AnchorPoint(rt::Vector3 position, const rt::Quaternion& rotation, rt::Vector3 controlPoint0,
                rt::Vector3 controlPoint1)
        : position(position), rotation(rotation), controlPoint0(controlPoint0), controlPoint1(controlPoint1) {}

    static AnchorPoint zero() { return AnchorPoint(); }

    // Position arithmetic; each gives a vector.
    friend rt::Vector3 operator-(const AnchorPoint& a, const AnchorPoint& b) { return a.position - b.position; }
    friend rt::Vector3 operator+(const AnchorPoint& a, const AnchorPoint& b) { return a.position + b.position; }
    friend rt::Vector3 operator+(const AnchorPoint& a, rt::Vector3 v) { return a.position + v; }

    FIELDS_AS("_position, _rotation, _controlPoint0, _controlPoint1",
              position, rotation, controlPoint0, controlPoint1)
};

using AnchorPointList = std::vector<std::shared_ptr<AnchorPoint>>;

} // namespace TolvarLib

namespace rt {

// An anchor node written inline (null for none), not as an asset path.
template <>
struct FieldCodec<std::shared_ptr<TolvarLib::AnchorPoint>> {
    static void read(const Json& j, std::shared_ptr<TolvarLib::AnchorPoint>& v, FieldIO& io, std::string_view n) {
        if (j.is_null()) { v.reset(); return; }
        auto node = std::make_shared<TolvarLib::AnchorPoint>();
        FieldCodec<TolvarLib::AnchorPoint>::read(j, *node, io, n);
        v = std::move(node);
    }
    static void write(Json& j, const std::shared_ptr<TolvarLib::AnchorPoint>& v, FieldIO& io, std::string_view n) {
        if (!v) { j = nullptr; return; }
        FieldCodec<TolvarLib::AnchorPoint>::write(j, *v, io, n);
    }
};

// The anchor list written inline as an array (null for none).
template <>
struct FieldCodec<std::shared_ptr<TolvarLib::AnchorPointList>> {
    static void read(const Json& j, std::shared_ptr<TolvarLib::AnchorPointList>& v, FieldIO& io, std::string_view n) {
        if (j.is_null()) { v.reset(); return; }
        auto list = std::make_shared<TolvarLib::AnchorPointList>();
        FieldCodec<TolvarLib::AnchorPointList>::read(j, *list, io, n);
        for (size_t i = 0; i < list->size(); ++i)
            if (!(*list)[i]) io.fail(std::string(n) + "[" + std::to_string(i) + "]", "an anchor cannot be null");
        v = std::move(list);
    }
    static void write(Json& j, const std::shared_ptr<TolvarLib::AnchorPointList>& v, FieldIO& io, std::string_view n) {
        if (!v) { j = nullptr; return; }
        FieldCodec<TolvarLib::AnchorPointList>::write(j, *v, io, n);
    }
};

} // namespace rt
