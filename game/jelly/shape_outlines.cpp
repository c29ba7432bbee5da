/*
 * Builds one closed polygon per JellyState from formulas and answers area and containment
 * questions about polygons. build() picks a generator or a point list for the shape, passes most
 * sharp-cornered ones through roundCorners, and ends every case in normalise, which settles
 * winding, size and position. The generators can therefore work at any scale and in either
 * direction. outlines() builds the whole table on the first lookup and keeps it, so later lookups
 * only check the index and read.
 */
#include "game/jelly/shape_outlines.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

using rt::Vector2;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kRoundSamples = 96;  // points of curved outlines

struct Outline {
    std::vector<Vector2> points;
    Vector2 centre;
};

// A closed curve given by its radius around the origin per angle (star-shaped by construction).
std::vector<Vector2> polar(const std::function<float(float)>& radius, int samples = kRoundSamples) {
    // The angle 2 * pi is left out because it would repeat the first point; the polygon closes
    // itself. With 96 samples the step is 3.75 degrees.
    std::vector<Vector2> p;
    for (int i = 0; i < samples; ++i) {
        float a = 2 * kPi * float(i) / float(samples);
        float r = radius(a);
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

// Corners run counter-clockwise from startAngle. A triangle started at pi / 2 has corners at 90,
// 210 and 330 degrees, so it stands on a flat side with its tip up.
std::vector<Vector2> regular(int corners, float radius, float startAngle) {
    std::vector<Vector2> p;
    for (int i = 0; i < corners; ++i) {
        float a = startAngle + 2 * kPi * float(i) / float(corners);
        p.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return p;
}

// Even vertices lie on the outer radius and odd ones on the inner, half a point's angle apart.
// Five points give ten vertices 36 degrees apart, the first being the tip at the top.
std::vector<Vector2> star(int points, float outer, float inner) {
    std::vector<Vector2> p;
    for (int i = 0; i < 2 * points; ++i) {
        float a = kPi / 2 + kPi * float(i) / float(points);
        float r = i % 2 == 0 ? outer : inner;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

// Replaces each corner by a short arc so gate openings and meshes are not razor sharp.
std::vector<Vector2> roundCorners(const std::vector<Vector2>& poly, float radius, int steps = 4) {
    std::vector<Vector2> out;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        // Adding n before the modulo keeps the unsigned index from wrapping below zero at i = 0,
        // where the previous corner is the last one.
        Vector2 prev = poly[(i + n - 1) % n], cur = poly[i], next = poly[(i + 1) % n];
        Vector2 a = prev - cur, b = next - cur;
        float la = a.magnitude(), lb = b.magnitude();
        // The cut takes at most 45% of either adjoining edge, so the arcs at both ends of an edge
        // leave at least a tenth of it between them and cannot cross. Neighbouring corners must
        // differ, since la and lb are divisors below.
        float cut = std::min({radius, la * 0.45f, lb * 0.45f});
        Vector2 p0 = cur + a * (cut / la), p1 = cur + b * (cut / lb);
        // Quadratic Bezier from p0 through the corner's pull to p1.
        for (int s = 0; s <= steps; ++s) {
            float t = float(s) / float(steps);
            // The weights sum to 1; at t = 0.5 they are 0.25, 0.5 and 0.25. Both ends are
            // included, so a corner becomes steps + 1 points and a rectangle with four steps has
            // 20.
            out.push_back(p0 * ((1 - t) * (1 - t)) + cur * (2 * (1 - t) * t) + p1 * (t * t));
        }
    }
    return out;
}

std::vector<Vector2> rectangle(float w, float h) {
    return {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
}

// Shoelace formula: half the sum of the cross products of neighbouring points, with the last edge
// closing back to the first point. rectangle(1, 1) gives four products of 0.5, hence +1, and the
// same points reversed give -1. Summing in double limits rounding loss over many short edges.
float signedArea(const std::vector<Vector2>& p) {
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const Vector2 &u = p[i], &v = p[(i + 1) % n];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return float(a / 2);
}

// Counter-clockwise, scaled to fit the unit square, centred horizontally,
// lowest point at y = -0.5; the centre follows the points.
Outline normalise(std::vector<Vector2> p, Vector2 centre) {
    // The heart's formula runs clockwise and is turned round here. Reversal leaves the bounds
    // unchanged, so it can come before they are measured.
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    // Needs at least one point, and some width or height for the division below.
    Vector2 mn = p[0], mx = p[0];
    for (auto& q : p) {
        mn = Vector2(std::min(mn.x, q.x), std::min(mn.y, q.y));
        mx = Vector2(std::max(mx.x, q.x), std::max(mx.y, q.y));
    }
    // One factor for both axes keeps the proportions: the longer side becomes 1 and the other
    // stays shorter. The 1 by 0.56 rectangle keeps its size and spans y from -0.5 to 0.06.
    float s = 1.0f / std::max(mx.x - mn.x, mx.y - mn.y);
    // Puts the middle of the bounding box at x = 0 and its bottom at y = 0. The drop of 0.5 must
    // follow the scaling, or it would be scaled too.
    Vector2 shift(-(mn.x + mx.x) / 2, -mn.y);
    for (auto& q : p) q = Vector2((q.x + shift.x) * s, (q.y + shift.y) * s - 0.5f);
    // The centre takes exactly the same mapping as the points, so it keeps its place relative to
    // them.
    centre = Vector2((centre.x + shift.x) * s, (centre.y + shift.y) * s - 0.5f);
    return {std::move(p), centre};
}

Outline build(JellyState state) {
    switch (state) {
    case JellyState::SPHERE:
        return normalise(regular(kRoundSamples, 0.5f, 0), {0, 0});
    case JellyState::CYLINDER: {
        // An upright can: straight sides, a flat top and the rim's curve at the bottom.
        std::vector<Vector2> p;
        // Both ends are half ellipses 0.36 wide to each side and 0.09 high. The straight sides,
        // from y = -0.41 to 0.41, are simply the edges joining the end of one arc to the start of
        // the other.
        const float w = 0.36f, h = 0.5f, rim = 0.09f;
        const int arc = 24;
        for (int i = 0; i <= arc; ++i) {  // bottom rim, left to right
            float a = kPi + kPi * float(i) / float(arc);
            p.push_back({w * std::cos(a), -h + rim + rim * std::sin(a)});
        }
        for (int i = 0; i <= arc; ++i) {  // top rim, right to left
            float a = kPi * float(i) / float(arc);
            p.push_back({w * std::cos(a), h - rim + rim * std::sin(a)});
        }
        return normalise(p, {0, 0});
    }
    case JellyState::CUBE:
        return normalise(roundCorners(rectangle(1, 1), 0.06f), {0, 0});
    case JellyState::STAR:
        return normalise(roundCorners(star(5, 0.5f, 0.21f), 0.03f, 2), {0, 0});
    case JellyState::TRIANGLE:
        return normalise(roundCorners(regular(3, 0.5f, kPi / 2), 0.06f), {0, 0});
    case JellyState::TRISTAR:
        return normalise(roundCorners(star(3, 0.5f, 0.16f), 0.03f, 2), {0, 0});
    case JellyState::BUTTERFLY:
        // Big upper wings, smaller lower wings, notches at the head and tail.
        return normalise(polar([](float a) {
                             float s = std::sin(a), c = std::fabs(std::cos(a));
                             // Each wing is a bell-shaped bump in the radius around its own angle,
                             // the left ones mirroring the right. At a = 0.65 the upper bump is
                             // full and the radius is about 0.6; straight up, at pi / 2, both
                             // upper bumps have nearly died away and about 0.17 remains, which
                             // makes the notch at the head.
                             float upper = std::exp(-std::pow((a - 0.65f) / 0.55f, 2.0f)) +
                                           std::exp(-std::pow((a - (kPi - 0.65f)) / 0.55f, 2.0f));
                             float lower = std::exp(-std::pow((a - (kPi + 0.75f)) / 0.45f, 2.0f)) +
                                           std::exp(-std::pow((a - (2 * kPi - 0.75f)) / 0.45f, 2.0f));
                             (void)s;
                             return 0.12f + 0.12f * c + 0.38f * upper + 0.26f * lower;
                         }, 192),
                         {0, 0});
    case JellyState::COOKIE:
        // A scalloped round with one bite out of its upper right.
        return normalise(polar([](float a) {
                             // Fourteen shallow scallops: the radius swings between 0.4875 and
                             // 0.5125.
                             float r = 0.5f * (1 + 0.025f * std::cos(14 * a));
                             const Vector2 bite(0.42f, 0.3f);
                             const float biteRadius = 0.2f;
                             // Nearest crossing of the ray with the bite circle.
                             Vector2 d(std::cos(a), std::sin(a));
                             float b = Vector2::dot(d, bite), c = Vector2::dot(bite, bite) - biteRadius * biteRadius;
                             float disc = b * b - c;
                             // A ray that misses the bite circle, or only touches it, keeps the
                             // scalloped radius. Straight at the bite's middle, b is about 0.516
                             // and disc is 0.04, so the near crossing lies at about 0.316 and
                             // replaces r.
                             if (disc > 0) {
                                 float t = b - std::sqrt(disc);
                                 // A negative t is a crossing behind the origin, which belongs to
                                 // the opposite ray. One beyond r lies outside the cookie and cuts
                                 // nothing.
                                 if (t > 0 && t < r) r = t;
                             }
                             return r;
                         }, 160),
                         {0, 0});
    case JellyState::TREE: {
        // Three drooping tiers and a trunk; every edge faces the centre.
        std::vector<Vector2> right = {{0.07f, -0.5f}, {0.07f, -0.36f}, {0.46f, -0.36f}, {0.2f, -0.08f},
                                      {0.38f, -0.12f}, {0.12f, 0.1f},   {0.28f, 0.14f},  {0.0f, 0.5f}};
        std::vector<Vector2> p = right;
        // Starts at the last point but one, because the tip lies on the axis and mirroring it
        // would double it. A doubled point would give roundCorners an edge of length zero.
        for (int i = int(right.size()) - 2; i >= 0; --i) p.push_back({-right[size_t(i)].x, right[size_t(i)].y});
        p.pop_back();  // the mirrored first point is the trunk's other corner, added below
        p.push_back({-0.07f, -0.5f});
        return normalise(roundCorners(p, 0.02f, 2), {0, 0.12f});
    }
    case JellyState::HEARTH: {
        std::vector<Vector2> p;
        const int samples = 160;
        for (int i = 0; i < samples; ++i) {
            float t = 2 * kPi * float(i) / float(samples);
            // At t = 0 the curve is at the notch (y = 5) and at t = pi at the bottom tip (y =
            // -17). The division by 34 only brings the numbers near unit size; normalise sets the
            // final scale.
            float x = 16 * std::pow(std::sin(t), 3.0f);
            float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
            p.push_back({x / 34, y / 34});
        }
        return normalise(p, {0, 0});
    }
    case JellyState::HEXAGON:
        return normalise(roundCorners(regular(6, 0.5f, kPi / 2), 0.04f), {0, 0});
    case JellyState::RECTANGLE:
        return normalise(roundCorners(rectangle(1, 0.56f), 0.05f), {0, 0});
    case JellyState::TRAPEZOID:
        return normalise(roundCorners({{-0.5f, -0.34f}, {0.5f, -0.34f}, {0.26f, 0.34f}, {-0.26f, 0.34f}}, 0.05f),
                         {0, 0});
    }
    // Reached by a value that has no case. Since outlines() builds every index below
    // kJellyStateCount, raising that count without adding a case makes every lookup throw, not
    // just the new shape's.
    throw std::out_of_range("JellyState " + std::to_string(int(state)) + " has no outline");
}

const std::array<Outline, kJellyStateCount>& outlines() {
    // The language runs this initialiser once, even with several threads calling. If build throws,
    // nothing is kept and the next call tries again.
    static const std::array<Outline, kJellyStateCount> all = [] {
        std::array<Outline, kJellyStateCount> a;
        for (int i = 0; i < kJellyStateCount; ++i) a[size_t(i)] = build(JellyState(i));
        return a;
    }();
    return all;
}

// Turns the enum into an array index, throwing for values outside the table before anything is
// read with them.
size_t checked(JellyState state) {
    int i = int(state);
    if (i < 0 || i >= kJellyStateCount) throw std::out_of_range("JellyState " + std::to_string(i) + " has no outline");
    return size_t(i);
}

} // namespace

// The reference points into the static table, so it stays valid until the program's static objects
// are destroyed.
const std::vector<Vector2>& shapeOutline(JellyState state) { return outlines()[checked(state)].points; }
Vector2 shapeOutlineCentre(JellyState state) { return outlines()[checked(state)].centre; }
float outlineArea(const std::vector<Vector2>& outline) { return signedArea(outline); }

bool outlineContains(const std::vector<Vector2>& poly, Vector2 p) {
    bool inside = false;
    // j trails i by one and starts at the last point, so the first edge tested is the closing one.
    // For an empty polygon the loop never runs and the answer is false.
    for (size_t i = 0, n = poly.size(), j = n - 1; i < n; j = i++) {
        const Vector2 &a = poly[i], &b = poly[j];
        // Counts the edges crossed by a ray from p towards +x; an odd count means inside. An edge
        // counts only when its ends lie on different sides of p.y, which rules out horizontal
        // edges and so a zero divisor. A vertex exactly at p.y counts as not above, so a ray
        // through it is not counted twice where the outline passes on upwards.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}
