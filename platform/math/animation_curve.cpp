/*
 * Edits the sorted key list and turns it into the per-segment cubics that evaluate() reads. Each
 * edit changes _keys and then calls rebuild(), which recomputes the segments and the end times and
 * values from scratch. Keys are validated before _keys is touched, so a rejected key leaves the
 * curve as it was. The segment search depends on the keys staying in time order.
 */
#include "platform/math/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace rt {

namespace {

std::string describe(const Keyframe& k) {
    return "(time " + std::to_string(k.time) + ", value " + std::to_string(k.value) + ", in " +
           std::to_string(k.inTangent) + ", out " + std::to_string(k.outTangent) + ")";
}

} // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { setKeys(std::move(keys)); }

AnimationCurve AnimationCurve::constant(float t0, float t1, float v) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v)});
    return AnimationCurve({Keyframe(t0, v), Keyframe(t1, v)});
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
    // Equal times have returned above, so the divisor is not zero. With this slope as both
    // tangents the cubic and square terms cancel and a straight line is left.
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)});
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
    // These keys have zero tangents, so the curve leaves and arrives flat. From value 0 to 1 the
    // cubic is -2u^3 + 3u^2, which gives 0.5 halfway.
    return AnimationCurve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

void AnimationCurve::validate(const Keyframe& k) const {
    // Infinite tangents are meaningful (steps); NaN anywhere would poison every evaluation.
    if (!std::isfinite(k.time) || !std::isfinite(k.value) || std::isnan(k.inTangent) || std::isnan(k.outTangent))
        throw std::invalid_argument("AnimationCurve: bad keyframe " + describe(k) +
                                    ": time and value must be finite and tangents must not be NaN");
}

int AnimationCurve::addKey(const Keyframe& key) {
    validate(key);
    // Finds the first key that is strictly later: adding time 1 to keys at 0, 1, 1, 2 gives index
    // 3.
    auto it = std::upper_bound(_keys.begin(), _keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    int index = static_cast<int>(it - _keys.begin());
    _keys.insert(it, key);
    rebuild();
    return index;
}

void AnimationCurve::removeKey(int index) {
    if (index < 0 || index >= length())
        throw std::out_of_range("AnimationCurve::removeKey: index " + std::to_string(index) + " is outside 0.." +
                                std::to_string(length() - 1));
    _keys.erase(_keys.begin() + index);
    rebuild();
}

void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
    for (const Keyframe& k : keys) validate(k);
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    _keys = std::move(keys);
    rebuild();
}

void AnimationCurve::clear() {
    _keys.clear();
    rebuild();
}

const Keyframe& AnimationCurve::operator[](int index) const {
    if (index < 0 || index >= length())
        throw std::out_of_range("AnimationCurve: key index " + std::to_string(index) + " is outside 0.." +
                                std::to_string(length() - 1));
    return _keys[static_cast<std::size_t>(index)];
}

void AnimationCurve::rebuild() {
    _starts.clear();
    _segments.clear();
    if (_keys.empty()) {
        _firstTime = _lastTime = std::numeric_limits<float>::infinity();
        _firstValue = _lastValue = 0.0f;
        return;
    }
    _firstTime = _keys.front().time;
    _firstValue = _keys.front().value;
    _lastTime = _keys.back().time;
    _lastValue = _keys.back().value;
    // A single key needs no segment: evaluate() returns the first or last value before it reaches
    // the arrays.
    if (_keys.size() < 2) return;

    _starts.reserve(_keys.size() - 1);
    _segments.reserve(_keys.size() - 1);
    for (std::size_t i = 0; i + 1 < _keys.size(); ++i) {
        const Keyframe& k0 = _keys[i];
        const Keyframe& k1 = _keys[i + 1];
        float span = k1.time - k0.time;
        // Zeroed, so a segment that skips the block below keeps only d and holds the left value
        // for its whole length. That is how infinite tangents become steps, and it avoids dividing
        // by a zero span.
        Segment s{};
        s.d = k0.value;
        if (span > 0.0f && std::isfinite(span) && !std::isinf(k0.outTangent) && !std::isinf(k1.inTangent)) {
            // Hermite basis with tangents scaled to the unit parameter, collected by power of u.
            float m0 = k0.outTangent * span, m1 = k1.inTangent * span;
            float v0 = k0.value, v1 = k1.value;
            s.invSpan = 1.0f / span;
            // Example: times 0 and 2, values 0 and 4, both tangents 1 give m0 = m1 = 2, so a = -4,
            // b = 6, c = 2, d = 0. At u = 1 they add up to 4, the right key's value.
            s.a = 2.0f * v0 + m0 - 2.0f * v1 + m1;
            s.b = -3.0f * v0 - 2.0f * m0 + 3.0f * v1 - m1;
            s.c = m0;
        }
        // Zero-length segments are stored too, so index i means the same segment in both arrays
        // and starts at key i.
        _starts.push_back(k0.time);
        _segments.push_back(s);
    }

}

} // namespace rt
