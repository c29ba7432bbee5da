// Keyframed float-to-float curves edited by designers (jelly tuning, hit
// wobble, enemy lead, path timing). Between two keys the value follows a cubic
// Hermite spline built from the left key's out-tangent and the right key's
// in-tangent; an infinite tangent on either side makes the segment a step that
// holds the left value. Outside the keys the curve holds the first or last value.
//
// Evaluation is on the jelly's per-vertex hot path, so each segment keeps its
// cubic in polynomial form (rebuilt whenever keys change) and evaluate() is an
// inline, allocation-free, branchless binary search plus one Horner step.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <vector>

namespace rt {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at this key
    float outTangent = 0;  // slope leaving this key
    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v) : time(t), value(v) {}
    constexpr Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
    constexpr bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys may come in any order; they are sorted by time (stable, so keys that
    // share a time keep their order and make a jump). Throws
    // std::invalid_argument for a time or value that is not finite.
    explicit AnimationCurve(std::vector<Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

    static AnimationCurve constant(float t0, float t1, float v);
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);

    // Inserts after any keys at the same time; returns the new key's index.
    int addKey(const Keyframe& key);
    int addKey(float time, float value) { return addKey(Keyframe(time, value)); }
    void removeKey(int index);
    void setKeys(std::vector<Keyframe> keys);
    void clear();

    const std::vector<Keyframe>& keys() const { return _keys; }
    const Keyframe& operator[](int index) const;
    int length() const { return static_cast<int>(_keys.size()); }  // number of keys
    bool empty() const { return _keys.empty(); }
    // Times of the first and last keys (0 without keys).
    float startTime() const { return _keys.empty() ? 0.0f : _keys.front().time; }
    float endTime() const { return _keys.empty() ? 0.0f : _keys.back().time; }

    bool operator==(const AnimationCurve& o) const { return _keys == o._keys; }

    // Value at t; 0 for a curve without keys. A NaN t reads as before the first key.
    float evaluate(float t) const {
        const std::size_t n = _starts.size();
        if (!(t > _firstTime)) return _firstValue;
        if (t >= _lastTime) return _lastValue;
        // Last segment whose start is <= t, by a branchless binary search. Segments
        // of zero length (two keys at one time) are never chosen because the next
        // start equals theirs.
        const float* starts = _starts.data();
        const float* base = starts;
        std::size_t len = n;
        while (len > 1) {
            std::size_t half = len / 2;
            base = base[half] <= t ? base + half : base;
            len -= half;
        }
        const std::size_t i = static_cast<std::size_t>(base - starts);
        const Segment& s = _segments[i];
        float u = (t - starts[i]) * s.invSpan;
        return ((s.a * u + s.b) * u + s.c) * u + s.d;
    }
    float operator()(float t) const { return evaluate(t); }

private:
    struct Segment {
        float invSpan;     // 1 / (t1 - t0), 0 for a zero-length segment
        float a, b, c, d;  // value = ((a u + b) u + c) u + d with u in [0, 1)
    };
    void validate(const Keyframe& key) const;
    void rebuild();

    std::vector<Keyframe> _keys;
    std::vector<float> _starts;        // start time of each segment
    std::vector<Segment> _segments;
    // With no keys both bounds are +inf, so every t reads as "before" and gives 0.
    float _firstTime = std::numeric_limits<float>::infinity();
    float _lastTime = std::numeric_limits<float>::infinity();
    float _firstValue = 0, _lastValue = 0;
};

} // namespace rt
