// Designer curves as fields: a list of keys, each {"time", "value", "inTangent",
// "outTangent"} (tangents default to 0) or the short form [time, value] /
// [time, value, inTangent, outTangent].
#pragma once
#include "platform/assets/fields.h"
#include "platform/math/animation_curve.h"

namespace rt {

// Reads and writes a curve as JSON. Keys are gathered in a local list, and the curve is assigned
// only once AnimationCurve has accepted the whole list, so a bad key does not leave a half-read
// curve behind.
template <>
struct FieldCodec<AnimationCurve> {
    static void read(const Json& j, AnimationCurve& v, FieldIO& io, std::string_view n) {
        if (!j.is_array()) io.fail(n, std::string("expected an array of curve keys, found ") + j.type_name());
        std::vector<Keyframe> keys;
        keys.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            const Json& k = j[i];
            // Names the key by index for messages: in a field called _speed the third key is
            // "_speed[2]", and its member time is "_speed[2].time".
            std::string item = std::string(n) + "[" + std::to_string(i) + "]";
            Keyframe key;
            if (k.is_array()) {
                // Both tangents or neither: [0, 1] and [0, 1, 0, 2] are read, while [0, 1, 2] is
                // an error.
                if (k.size() != 2 && k.size() != 4) io.fail(item, "expected [time, value] or [time, value, in, out]");
                key.time = detail::readNumber(k[0], io, item);
                key.value = detail::readNumber(k[1], io, item);
                if (k.size() == 4) {
                    key.inTangent = detail::readNumber(k[2], io, item);
                    key.outTangent = detail::readNumber(k[3], io, item);
                }
            } else if (k.is_object()) {
                // Members may come in any order, and one that is left out keeps the Keyframe
                // default.
                for (auto& [name, value] : k.items()) {
                    float x = detail::readNumber(value, io, item + "." + name);
                    if (name == "time") key.time = x;
                    else if (name == "value") key.value = x;
                    else if (name == "inTangent") key.inTangent = x;
                    else if (name == "outTangent") key.outTangent = x;
                    else io.fail(item, "unknown curve key member '" + name + "'");
                }
            } else {
                io.fail(item, std::string("expected a curve key, found ") + k.type_name());
            }
            keys.push_back(key);
        }
        try {
            v = AnimationCurve(std::move(keys));
        } catch (const std::invalid_argument& e) {
            // Turns the constructor's refusal of the keys into an error that names the field.
            io.fail(n, e.what());
        }
    }
    static void write(Json& j, const AnimationCurve& v, FieldIO&, std::string_view) {
        j = Json::array();
        // Writes the long form only, so a key read from [0, 1] comes back as an object with four
        // members.
        for (const Keyframe& k : v.keys())
            j.push_back(Json{{"time", k.time}, {"value", k.value}, {"inTangent", k.inTangent}, {"outTangent", k.outTangent}});
    }
};

} // namespace rt
