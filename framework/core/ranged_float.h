// A designer-set range with a uniform random pick, and the annotation that
// gives its slider bounds in the asset editor.
#pragma once
#include "platform/assets/fields.h"
#include "platform/runtime/shared_random.h"

namespace TolvarLib {

struct RangedFloat {
    float minValue = 0;
    float maxValue = 0;

    constexpr RangedFloat() = default;
    constexpr RangedFloat(float min, float max) : minValue(min), maxValue(max) {}
    // A single value v is the range (v, v).
    constexpr RangedFloat(float v) : minValue(v), maxValue(v) {}

    // Uniform between the ends, both included.
    float random() const { return rt::Random::range(minValue, maxValue); }
    constexpr bool operator==(const RangedFloat&) const = default;
};

// Editor-only slider bounds for a RangedFloat field; no effect at run time.
class MinMaxRangeAttribute {
public:
    constexpr MinMaxRangeAttribute(float min, float max) : _min(min), _max(max) {}
    constexpr float min() const { return _min; }
    constexpr float max() const { return _max; }

private:
    float _min;
    float _max;
};

} // namespace TolvarLib

// Stored as {"minValue": a, "maxValue": b}.
template <>
struct rt::FieldCodec<TolvarLib::RangedFloat> {
    static void read(const Json& j, TolvarLib::RangedFloat& v, FieldIO& io, std::string_view n) {
        if (!j.is_object()) io.fail(n, std::string("expected an object, found ") + j.type_name());
        for (auto& [key, value] : j.items()) {
            if (key != "minValue" && key != "maxValue") {
                if (io.strict()) io.fail(n, "unknown field '" + key + "'");
                continue;
            }
            if (!value.is_number()) io.fail(n, key + " must be a number");
            (key == "minValue" ? v.minValue : v.maxValue) = value.get<float>();
        }
    }
    static void write(Json& j, const TolvarLib::RangedFloat& v, FieldIO&, std::string_view) {
        j = Json::object();
        j["minValue"] = v.minValue;
        j["maxValue"] = v.maxValue;
    }
};
