/*
 * Checks the math types and the random source against hand-worked values and against properties
 * that must hold for many inputs. Rotations are compared by what they do to the axes, and curves
 * also against a Hermite formula written out here. The bulk draws come from local sources with
 * fixed seeds, so a failing run repeats exactly; only the replay test touches the shared
 * generator, and it seeds that first. The long loops mostly use ASSERT, so one fault stops the
 * test instead of printing thousands of lines.
 */
#include "expect_near.h"
#include "platform/math/math.h"
#include "platform/runtime/shared_random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

using namespace rt;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();


// Largest displacement of a unit axis between two rotations (about the angle in radians).
float rotationGap(const Quaternion& a, const Quaternion& b) {
    // Comparing moved axes rather than components lets q and -q, which are the same rotation,
    // count as equal. Three axes are needed because one lying along the turn's own axis does not
    // move.
    float gap = 0;
    for (Vector3 v : {Vector3::right(), Vector3::up(), Vector3::forward()}) gap = std::max(gap, (a * v - b * v).magnitude());
    return gap;
}

} // namespace

// ---- scalar and vector rules ----

TEST(MathScalar, LerpClampsAndInverseLerpHandlesEqualEnds) {
    // `x` serves both functions: as the fraction for lerp and as the value to locate for
    // inverseLerp. With ends 10 and 0 and x 0.25, lerp gives 10 - 2.5 = 7.5 and inverseLerp gives
    // (0.25 - 10) / (0 - 10) = 0.975.
    struct Case { float a, b, x, lerp, inverse; };
    const Case cases[] = {
        {0, 10, 0.25f, 2.5f, 0.025f},
        {0, 10, 2.5f, 10, 0.25f},
        {0, 10, -1, 0, 0},
        {0, 10, 15, 10, 1},
        {10, 0, 0.25f, 7.5f, 0.975f},  // reversed ends
        {10, 0, 2.5f, 0, 0.75f},
        {3, 3, 0.5f, 3, 0},        // equal ends: inverseLerp is 0
        {3, 3, 3, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(mathf::lerp(c.a, c.b, c.x), c.lerp) << c.a << " " << c.b << " " << c.x;
        EXPECT_FLOAT_EQ(mathf::inverseLerp(c.a, c.b, c.x), c.inverse) << c.a << " " << c.b << " " << c.x;
    }
    expectNear(Vector3::lerp({0, 0, 0}, {2, 4, 6}, 3.0f), {2, 4, 6});
    expectNear(Vector3::lerp({0, 0, 0}, {2, 4, 6}, -1.0f), {0, 0, 0});
    // From 350 to 10 the short way is +20, so halfway is 360. The result is not wrapped back to 0.
    EXPECT_FLOAT_EQ(mathf::lerpAngle(350, 10, 0.5f), 360.0f);  // the short way round
}

TEST(MathVector, NormalizingAtOrBelowThresholdGivesZero) {
    struct Case { float length; bool unit; };
    // 0.9e-5 and 1.2e-5 lie on either side of the 1e-5 threshold.
    const Case cases[] = {{0, false}, {1e-6f, false}, {0.9e-5f, false}, {1.2e-5f, true}, {1, true}, {1e6f, true}};
    for (const Case& c : cases) {
        // (3, -4, 12) has length 13 and (3, 4) has length 5, so dividing by those gives vectors of
        // the wanted length.
        Vector3 v = Vector3(3, -4, 12) * (c.length / 13.0f);
        Vector2 w = Vector2(3, 4) * (c.length / 5.0f);
        float expected = c.unit ? 1.0f : 0.0f;
        EXPECT_NEAR(v.normalized().magnitude(), expected, 1e-5f) << c.length;
        EXPECT_NEAR(w.normalized().magnitude(), expected, 1e-5f) << c.length;
    }
}

// ---- rotations ----

TEST(MathQuaternion, AxesFollowLeftHandedConvention) {
    struct Case { Quaternion q; Vector3 in, out; };
    const Case cases[] = {
        {Quaternion::angleAxis(90, Vector3::up()), Vector3::forward(), Vector3::right()},
        {Quaternion::euler(0, 90, 0), Vector3::forward(), Vector3::right()},
        {Quaternion::euler(90, 0, 0), Vector3::forward(), Vector3::down()},
        {Quaternion::euler(0, 0, 90), Vector3::right(), Vector3::up()},
        {Quaternion::euler(0, 180, 0), Vector3::right(), Vector3::left()},
    };
    for (const Case& c : cases) expectNear(c.q * c.in, c.out);
}

TEST(MathQuaternion, EulerAnglesRoundTrip) {
    // These pitches lie in 0 to 90 or 270 to 360, the form eulerAngles returns, so the angles
    // themselves must come back and not just the rotation. At the two exact poles the roll is 0,
    // which shows that the merged turn is reported as yaw.
    const Vector3 cases[] = {
        {0, 0, 0}, {30, 45, 60}, {340, 170, 10}, {10, 350, 300}, {80, 200, 100},
        {89.8f, 10, 20}, {275, 30, 40}, {90, 30, 0}, {270, 120, 0},
    };
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::euler(e);
        Vector3 back = q.eulerAngles();
        Quaternion again = Quaternion::euler(back);
        EXPECT_LT(rotationGap(q, again), 1e-3f) << e << " came back as " << back;
        expectNear(back, e, 0.05f);
    }
    // Near and at the poles yaw and roll merge; the rotation itself must survive.
    const Vector3 poles[] = {{89.99f, 10, 20}, {90, 30, 40}, {270, 10, 50}, {269.97f, 200, 300}};
    // Only the rotation is compared, because at a pole many pairs of yaw and roll describe the
    // same one.
    for (Vector3 e : poles) {
        Quaternion q = Quaternion::euler(e);
        EXPECT_LT(rotationGap(q, Quaternion::euler(q.eulerAngles())), 1e-3f) << e;
    }
    RandomSource rng(11);
    // The draws cover negative angles, more than a half turn and pitches beyond the poles.
    for (int i = 0; i < 2000; ++i) {
        Quaternion q = Quaternion::euler(rng.range(-360.0f, 360.0f), rng.range(-360.0f, 360.0f), rng.range(-360.0f, 360.0f));
        Vector3 e = q.eulerAngles();
        ASSERT_LT(rotationGap(q, Quaternion::euler(e)), 1e-3f) << e;
        // 360 itself is refused. Adding 360 to a tiny negative angle such as -1e-6 rounds to
        // exactly 360 in float, so that result has to become 0.
        ASSERT_TRUE(e.x >= 0 && e.x < 360 && e.y >= 0 && e.y < 360 && e.z >= 0 && e.z < 360) << e;
    }
    // A pitch past 90 degrees is expressed the other way round with yaw and roll flipped.
    Quaternion q = Quaternion::euler(120, 0, 0);
    EXPECT_LT(rotationGap(q, Quaternion::euler(q.eulerAngles())), 1e-3f);
    expectNear(q.eulerAngles(), {60, 180, 180}, 0.05f);
}

TEST(MathQuaternion, LookRotationPointsForwardAndKeepsUp) {
    // The directions are not all unit length, and the last two are parallel to the default up
    // vector, where a cross product with it gives no right axis.
    const Vector3 forwards[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 1, 0}, {-3, -1, 2}, {0, 1, 0}, {0, -2, 0}};
    for (Vector3 f : forwards) {
        Quaternion q = Quaternion::lookRotation(f);
        expectNear(q * Vector3::forward(), f.normalized());
        Vector3 right = q * Vector3::right(), up = q * Vector3::up();
        EXPECT_NEAR(right.y, 0.0f, 1e-4f) << f << ": the right axis stays level";
        EXPECT_GE(up.y, -1e-4f) << f << ": up never turns upside down";
        EXPECT_NEAR(Vector3::dot(right, up), 0.0f, 1e-4f);
    }
    // Straight up or down keeps +x as right: a pure pitch.
    expectNear(Quaternion::lookRotation(Vector3::up()) * Vector3::right(), Vector3::right());
    expectNear(Quaternion::lookRotation(Vector3::down()) * Vector3::right(), Vector3::right());
    // A zero vector has no direction; the answer is exactly the identity, not NaN.
    EXPECT_EQ(Quaternion::lookRotation(Vector3::zero()), Quaternion::identity());
    // A tilted up vector rolls the rotation about the forward axis.
    Quaternion rolled = Quaternion::lookRotation(Vector3::forward(), Vector3(1, 1, 0));
    // (1, 1, 0) is perpendicular to forward, so the up axis can match it fully: a roll of 45
    // degrees.
    expectNear(rolled * Vector3::up(), Vector3(1, 1, 0).normalized());
}

TEST(MathMatrix, InverseUndoesTransformAndSingularGivesZero) {
    Matrix4x4 trs = Matrix4x4::TRS({1, -2, 3}, Quaternion::euler(10, 70, -30), {2, 0.5f, 3});
    // The projection's bottom row is not 0, 0, 0, 1, so an inverse that handled only rotation,
    // scale and translation would fail on it.
    Matrix4x4 proj = Matrix4x4::perspective(60, 0.5625f, 0.3f, 100);
    for (const Matrix4x4& m : {trs, proj}) {
        Matrix4x4 p = m * m.inverse();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(p.at(r, c), r == c ? 1.0f : 0.0f, 1e-4f) << r << "," << c;
    }
    Vector3 pt(0.3f, 4, -7);
    expectNear(trs.inverse().multiplyPoint(trs.multiplyPoint(pt)), pt);
    // Flattening y makes the determinant 0. The result must be all zeros, without infinities from
    // a division.
    Matrix4x4 singular = Matrix4x4::scale({1, 0, 1}).inverse();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(singular.data()[i], 0.0f);
}

// ---- curves ----

TEST(MathCurve, EvaluatesAtKeysBetweenAndOutside) {
    // A key is time, value, in tangent, out tangent. Halfway through the first segment the out
    // tangent of 1 adds 0.125 to the 0.5 from the values, hence 0.625 below.
    const AnimationCurve shaped({{0, 0, 0, 1}, {1, 1, 0, 0}, {3, -1, 0, 0}});
    struct Case { const char* name; AnimationCurve curve; float t, expected; };
    const Case cases[] = {
        {"linear before", AnimationCurve::linear(0, 0, 1, 10), -1, 0},
        {"linear first key", AnimationCurve::linear(0, 0, 1, 10), 0, 0},
        {"linear middle", AnimationCurve::linear(0, 0, 1, 10), 0.5f, 5},
        {"linear last key", AnimationCurve::linear(0, 0, 1, 10), 1, 10},
        {"linear after", AnimationCurve::linear(0, 0, 1, 10), 7, 10},
        {"linear offset span", AnimationCurve::linear(2, 4, 6, -4), 3, 2},
        {"ease quarter", AnimationCurve::easeInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        {"ease middle", AnimationCurve::easeInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease scaled", AnimationCurve::easeInOut(0, 10, 2, 20), 1, 15},
        {"constant", AnimationCurve::constant(0, 1, 3), 0.4f, 3},
        {"constant outside", AnimationCurve::constant(0, 1, 3), -5, 3},
        {"tangent segment", shaped, 0.5f, 0.625f},
        {"interior key", shaped, 1, 1},
        {"second segment", shaped, 2, 0},
        {"after three keys", shaped, 9, -1},
        {"empty", AnimationCurve(), 1, 0},
        {"single key", AnimationCurve({{2, 7}}), -100, 7},
        {"single key after", AnimationCurve({{2, 7}}), 100, 7},
        {"nan time", shaped, std::nanf(""), 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.evaluate(c.t), c.expected, 1e-5f) << c.name;
}

TEST(MathCurve, InfiniteTangentsHoldTheLeftValue) {
    // One infinite tangent at either end of a segment, of either sign, makes it a step. Put into
    // the Hermite formula it would give infinity or NaN.
    const AnimationCurve outStep({{0, 1, 0, kInf}, {1, 5, 0, 0}, {2, 0, 0, 0}});
    const AnimationCurve inStep({{0, 1, 0, 0}, {1, 5, -kInf, 0}});
    for (float t : {0.0f, 0.3f, 0.999f}) {
        EXPECT_FLOAT_EQ(outStep.evaluate(t), 1) << t;
        EXPECT_FLOAT_EQ(inStep.evaluate(t), 1) << t;
    }
    // The step ends exactly at the key: t = 1 already gives the right value.
    EXPECT_FLOAT_EQ(outStep.evaluate(1), 5);
    EXPECT_FLOAT_EQ(inStep.evaluate(1), 5);
    EXPECT_NEAR(outStep.evaluate(1.5f), 2.5f, 1e-5f);  // the next segment is smooth again
}

TEST(MathCurve, MatchesDirectHermiteOnManyKeys) {
    RandomSource rng(7);
    std::vector<Keyframe> keys;
    // Times are drawn in no order, so the constructor has to sort them; the check on neighbours
    // below relies on that.
    for (int i = 0; i < 9; ++i)
        keys.push_back({rng.range(-5.0f, 5.0f), rng.range(-2.0f, 2.0f), rng.range(-3.0f, 3.0f), rng.range(-3.0f, 3.0f)});
    const AnimationCurve curve(keys);
    const auto& k = curve.keys();
    ASSERT_EQ(curve.length(), 9);
    for (int i = 1; i < 9; ++i) ASSERT_LE(k[i - 1].time, k[i].time);
    for (int i = 0; i < 2000; ++i) {
        // The range is wider than that of the key times, so both clamped ends are reached.
        float t = rng.range(-6.0f, 6.0f);
        float expected;
        if (t <= k.front().time) expected = k.front().value;
        else if (t >= k.back().time) expected = k.back().value;
        else {
            // Finds the last key at or before t. The branches above ensure that the final key is
            // later than t, so the search stops in time and dt is above 0.
            size_t j = 0;
            while (k[j + 1].time <= t) ++j;
            float dt = k[j + 1].time - k[j].time, s = (t - k[j].time) / dt;
            float s2 = s * s, s3 = s2 * s;
            // Tangents are slopes per unit of time, while s runs from 0 to 1, so each is
            // multiplied by dt.
            expected = (2 * s3 - 3 * s2 + 1) * k[j].value + (s3 - 2 * s2 + s) * k[j].outTangent * dt +
                       (-2 * s3 + 3 * s2) * k[j + 1].value + (s3 - s2) * k[j + 1].inTangent * dt;
        }
        ASSERT_NEAR(curve.evaluate(t), expected, 1e-3f) << "t = " << t;
    }
}

TEST(MathCurve, EditingKeepsKeysSortedAndRejectsBadKeys) {
    AnimationCurve c;
    // addKey returns the index the key lands at. Adding time 0 after time 1 gives 0 again and
    // moves the older key up.
    EXPECT_EQ(c.addKey(1, 10), 0);
    EXPECT_EQ(c.addKey(0, 0), 0);
    EXPECT_EQ(c.addKey(0.5f, 99), 1);
    EXPECT_EQ(c.addKey(1, 20), 3);  // same time goes after: a jump
    EXPECT_EQ(c.length(), 4);
    EXPECT_FLOAT_EQ(c.startTime(), 0);
    EXPECT_FLOAT_EQ(c.endTime(), 1);
    EXPECT_FLOAT_EQ(c.evaluate(0.5f), 99);
    // With two keys at time 1, the later one decides the value there, while the segment before
    // still ends at the earlier one's 10.
    EXPECT_FLOAT_EQ(c.evaluate(1), 20);
    c.removeKey(1);
    EXPECT_NEAR(c.evaluate(0.5f), 5, 1e-5f);  // flat tangents: the ease between 0 and 10
    // Three keys are left, so 3 is the first index out of range.
    EXPECT_THROW(c.removeKey(3), std::out_of_range);
    EXPECT_THROW(c[-1], std::out_of_range);
    EXPECT_THROW(c.addKey(std::nanf(""), 1), std::invalid_argument);
    EXPECT_THROW(c.addKey(kInf, 1), std::invalid_argument);
    EXPECT_THROW(AnimationCurve({{0, 0, std::nanf(""), 0}}), std::invalid_argument);
    EXPECT_EQ(c.length(), 3);  // a rejected key leaves the curve as it was
    c.clear();
    EXPECT_FLOAT_EQ(c.evaluate(0), 0);
}

// ---- random draws ----

TEST(MathRandom, SameSeedSameSequence) {
    RandomSource a(42), b(42), c(43);
    int differs = 0;
    for (int i = 0; i < 100; ++i) {
        uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        differs += x != c.next();
    }
    // Different seeds may agree on a draw by chance, so a few matches are allowed.
    EXPECT_GT(differs, 95);
    // Pinned outputs: a seeded run must replay the same on every platform.
    RandomSource pinned(12345);
    const uint32_t expected[] = {0x151397D9u, 0xBBBED461u, 0xD302876Bu};
    for (uint32_t e : expected) EXPECT_EQ(pinned.next(), e);

    Random::seed(9);
    // Braced initialisers are evaluated left to right, so the three draws happen in the order in
    // which they are repeated below.
    float first[3] = {Random::value(), Random::range(-1.0f, 1.0f), static_cast<float>(Random::range(0, 1000))};
    Random::seed(9);
    EXPECT_EQ(Random::value(), first[0]);
    EXPECT_EQ(Random::range(-1.0f, 1.0f), first[1]);
    EXPECT_EQ(static_cast<float>(Random::range(0, 1000)), first[2]);
    // The saved state resumes the sequence exactly.
    RandomSource::State saved = Random::source().state();
    float next = Random::value();
    Random::source().setState(saved);
    EXPECT_EQ(Random::value(), next);
    EXPECT_THROW(Random::source().setState({}), std::invalid_argument);
}

TEST(MathRandom, DrawsStayInsideTheirRanges) {
    RandomSource r(1);
    struct FloatCase { float min, max; };
    // {5, -5} has its ends reversed and {2, 2} has no width; both must work.
    for (FloatCase c : {FloatCase{0, 1}, {-3.5f, 2.25f}, {0.1f, 0.3f}, {5, -5}, {2, 2}}) {
        // The seen bounds start at the opposite ends, so the first draw already narrows both.
        float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max), seenLo = hi, seenHi = lo;
        for (int i = 0; i < 20000; ++i) {
            float v = r.range(c.min, c.max);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // Draws must reach the outer hundredth at each end. The extra 1e-6 lets the zero-width
        // case pass a strict comparison.
        EXPECT_LT(seenLo, lo + (hi - lo) * 0.01f + 1e-6f);
        EXPECT_GT(seenHi, hi - (hi - lo) * 0.01f - 1e-6f);
    }
    double sum = 0;
    for (int i = 0; i < 20000; ++i) sum += r.value();
    EXPECT_NEAR(sum / 20000, 0.5, 0.02);

    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(r.range(2, 6));
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));  // max is excluded
    seen.clear();
    for (int i = 0; i < 2000; ++i) seen.insert(r.range(-3, 0));
    EXPECT_EQ(seen, (std::set<int>{-3, -2, -1}));
    // An empty or reversed integer range returns min.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 3), 5);
    for (int i = 0; i < 1000; ++i) {
        // The width, 2^32 - 1, does not fit in an int, so computing it in int would overflow.
        int v = r.range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(MathRandom, SphereAndCircleDraws) {
    RandomSource r(3);
    float maxInside = 0;
    for (int i = 0; i < 5000; ++i) {
        Vector3 in = r.insideUnitSphere();
        ASSERT_LE(in.magnitude(), 1.0f + 1e-6f);
        maxInside = std::max(maxInside, in.magnitude());
        ASSERT_NEAR(r.onUnitSphere().magnitude(), 1.0f, 1e-5f);
        ASSERT_LE(r.insideUnitCircle().magnitude(), 1.0f + 1e-6f);
    }
    // Draws confined to a smaller ball would pass the upper limit, so the largest must come close
    // to the surface.
    EXPECT_GT(maxInside, 0.95f);
    Vector3 mean;
    for (int i = 0; i < 5000; ++i) mean += r.onUnitSphere();
    // Evenly spread directions nearly cancel: the mean of 5000 is typically about 1 / sqrt(5000) =
    // 0.014 long.
    EXPECT_LT((mean / 5000.0f).magnitude(), 0.05f);  // no favoured direction
}

// ---- noise ----

TEST(MathNoise, SmoothInUnitRangeAndHalfOnLattice) {
    float lo = 1, hi = 0;
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 200; ++j) {
            // Steps that are not whole land inside the cells, on both sides of zero.
            float x = -20.0f + i * 0.173f, y = -15.0f + j * 0.219f;
            float n = perlinNoise(x, y);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            // A move of 0.001 may change the noise by less than 0.005, so a jump at a cell border
            // would show.
            ASSERT_LT(std::fabs(perlinNoise(x + 1e-3f, y) - n), 5e-3f) << x << "," << y;
        }
    // Noise that stayed close to 0.5 would pass the range checks, so the extremes must be wide
    // apart.
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
    for (float p : {-7.0f, 0.0f, 3.0f, 1000.0f}) EXPECT_FLOAT_EQ(perlinNoise(p, 5), 0.5f);
    EXPECT_NEAR(perlinNoise(0.37f, 1.81f), perlinNoise(256.37f, 1.81f), 1e-5f);  // repeats every 256
    EXPECT_NE(perlinNoise(0.37f, 1.81f), perlinNoise(1.81f, 0.37f));
    EXPECT_FLOAT_EQ(perlinNoise(std::nanf(""), 1), 0.5f);
    // Floats this large are whole numbers, so 0.5 is the lattice value, but they do not fit in an
    // int for finding the cell.
    EXPECT_FLOAT_EQ(perlinNoise(3e30f, -3e30f), 0.5f);
}
