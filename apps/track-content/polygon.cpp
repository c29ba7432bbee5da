#include "polygon.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

using rt::Vector2;

namespace trackgen {

namespace {

double cross(Vector2 o, Vector2 a, Vector2 b) {
    return double(a.x - o.x) * double(b.y - o.y) - double(a.y - o.y) * double(b.x - o.x);
}

// How far inside the kernel c is: the smallest signed distance to an edge's line
// (negative when some edge does not see c from its inner side).
double kernelMargin(const Polygon& p, Vector2 c) {
    double margin = std::numeric_limits<double>::max();
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        Vector2 a = p[i], b = p[(i + 1) % n];
        double len = (b - a).magnitude();
        if (len < 1e-9) continue;
        margin = std::min(margin, cross(a, b, c) / len);
    }
    return margin;
}

// Distance from c along the unit direction d to the boundary of a polygon whose kernel holds c.
double radiusAlong(const Polygon& p, Vector2 c, Vector2 d) {
    double best = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        Vector2 a = p[i] - c, b = p[(i + 1) % n] - c;
        Vector2 e = b - a;
        double den = double(d.x) * e.y - double(d.y) * e.x;
        if (std::fabs(den) < 1e-12) continue;
        double t = (double(a.x) * e.y - double(a.y) * e.x) / den;   // along d
        double s = (double(a.x) * d.y - double(a.y) * d.x) / den;   // along the edge
        if (s >= -1e-5 && s <= 1 + 1e-5 && t > best) best = t;  // a ray through a corner meets both its edges
    }
    return best;
}

Vector2 direction(double angle) { return {float(std::cos(angle)), float(std::sin(angle))}; }

bool inTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return cross(a, b, p) >= -1e-12 && cross(b, c, p) >= -1e-12 && cross(c, a, p) >= -1e-12;
}

} // namespace

Polygon contourUnion(const Polygon& a, const Polygon& b, int resolution) {
    // Signed distance of the union (positive inside) sampled on a grid, then the
    // zero contour by marching squares with linear interpolation.
    const float lo = -0.55f, span = 1.1f, cell = span / float(resolution);
    const int n = resolution + 1;
    auto signedDistance = [](const Polygon& p, Vector2 q) { return contains(p, q) ? boundaryDistance(p, q) : -boundaryDistance(p, q); };
    std::vector<float> f(size_t(n) * size_t(n));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            Vector2 q(lo + cell * float(i), lo + cell * float(j));
            f[size_t(j) * size_t(n) + size_t(i)] = std::max(signedDistance(a, q), signedDistance(b, q));
        }
    auto at = [&](int i, int j) { return f[size_t(j) * size_t(n) + size_t(i)]; };
    auto pos = [&](int i, int j) { return Vector2(lo + cell * float(i), lo + cell * float(j)); };
    // Edge keys: 2 * corner index (+1 for the vertical edge going up from it).
    auto hKey = [&](int i, int j) { return int64_t(j) * n * 2 + int64_t(i) * 2; };
    auto vKey = [&](int i, int j) { return int64_t(j) * n * 2 + int64_t(i) * 2 + 1; };
    std::map<int64_t, Vector2> point;
    std::map<int64_t, int64_t> next;  // directed: inside on the left, so loops come out counter-clockwise
    auto edgePoint = [&](int64_t key, int i0, int j0, int i1, int j1) {
        if (!point.count(key)) {
            float v0 = at(i0, j0), v1 = at(i1, j1);
            float t = v0 / (v0 - v1);
            point[key] = pos(i0, j0) + (pos(i1, j1) - pos(i0, j0)) * t;
        }
        return key;
    };
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            // Corners counter-clockwise from bottom left; edges between them.
            const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
            bool in[4];
            for (int k = 0; k < 4; ++k) in[k] = at(ci[k], cj[k]) > 0;
            const int64_t keys[4] = {hKey(i, j), vKey(i + 1, j), hKey(i, j + 1), vKey(i, j)};
            auto crossing = [&](int e) { return in[e] != in[(e + 1) % 4]; };
            std::vector<int> exits, entries;  // walking counter-clockwise round the cell
            for (int e = 0; e < 4; ++e) {
                if (!crossing(e)) continue;
                edgePoint(keys[e], ci[e], cj[e], ci[(e + 1) % 4], cj[(e + 1) % 4]);
                // Along edge e (corner e to e+1): going from inside to outside means the
                // boundary, kept with the inside on its left, leaves the cell here.
                (in[e] ? entries : exits).push_back(e);
            }
            if (entries.empty()) continue;
            if (entries.size() == 1) {
                next[keys[exits[0]]] = keys[entries[0]];
                continue;
            }
            // Saddle: pair by the centre's sign so the union stays connected through it.
            bool centreIn = (at(i, j) + at(i + 1, j) + at(i + 1, j + 1) + at(i, j + 1)) > 0;
            for (int x : exits) {
                int pick = -1;
                for (int e : entries) {
                    int d = (e - x + 4) % 4;  // the next crossing counter-clockwise keeps the centre outside
                    if ((centreIn ? d == 3 : d == 1)) pick = e;
                }
                if (pick < 0) pick = entries[0];
                next[keys[x]] = keys[pick];
            }
        }
    // Walk the loops; keep the one that encloses the most.
    Polygon best;
    double bestArea = 0;
    std::set<int64_t> seen;
    for (auto& [start, unused] : next) {
        if (seen.count(start)) continue;
        Polygon loop;
        int64_t k = start;
        while (!seen.count(k) && next.count(k)) {
            seen.insert(k);
            loop.push_back(point[k]);
            k = next[k];
        }
        double area = signedArea(loop);
        if (std::fabs(area) > bestArea) bestArea = std::fabs(area), best = loop;
    }
    if (best.size() < 3) throw std::runtime_error("the union of the two outlines has no boundary");
    if (signedArea(best) < 0) std::reverse(best.begin(), best.end());
    best = simplify(best, cell * 0.25f);
    // Sampling rounds off sharp corners by about a cell; put back the corners of
    // both outlines that fell just outside, so the opening holds them exactly.
    for (const Polygon* src : {&a, &b})
        for (Vector2 v : *src) {
            // (only near misses: a corner far outside would mean the trace went wrong)
            if (contains(best, v) || boundaryDistance(best, v) > 4 * cell) continue;
            size_t edge = 0;
            float nearest = std::numeric_limits<float>::max();
            for (size_t i = 0; i < best.size(); ++i) {
                float d = boundaryDistance({best[i], best[(i + 1) % best.size()]}, v);
                if (d < nearest) nearest = d, edge = i;
            }
            best.insert(best.begin() + std::ptrdiff_t(edge + 1), v);
        }
    return best;
}

Polygon simplify(const Polygon& p, float tolerance) {
    // Douglas-Peucker on the closed ring, split at the two points farthest apart.
    if (p.size() < 8) return p;
    size_t far = 0;
    for (size_t i = 1; i < p.size(); ++i)
        if (Vector2::distance(p[0], p[i]) > Vector2::distance(p[0], p[far])) far = i;
    std::vector<bool> keep(p.size(), false);
    keep[0] = keep[far] = true;
    std::function<void(size_t, size_t)> run = [&](size_t from, size_t to) {  // to may wrap past the end
        size_t count = (to + p.size() - from) % p.size();
        if (count < 2) return;
        Vector2 a = p[from], b = p[to % p.size()];
        float worst = -1;
        size_t at = from;
        for (size_t s = 1; s < count; ++s) {
            size_t i = (from + s) % p.size();
            Vector2 e = b - a;
            float t = e.sqrMagnitude() > 0 ? std::clamp(Vector2::dot(p[i] - a, e) / e.sqrMagnitude(), 0.0f, 1.0f) : 0.0f;
            float d = Vector2::distance(p[i], a + e * t);
            if (d > worst) worst = d, at = i;
        }
        if (worst > tolerance) {
            keep[at] = true;
            run(from, at);
            run(at, to);
        }
    };
    run(0, far);
    run(far, 0);
    Polygon out;
    for (size_t i = 0; i < p.size(); ++i)
        if (keep[i]) out.push_back(p[i]);
    return out;
}

double signedArea(const Polygon& p) {
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) a += double(p[i].x) * p[(i + 1) % n].y - double(p[(i + 1) % n].x) * p[i].y;
    return a / 2;
}

bool contains(const Polygon& poly, Vector2 p) {
    bool inside = false;
    for (size_t i = 0, n = poly.size(), j = n - 1; i < n; j = i++) {
        const Vector2 &a = poly[i], &b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

float boundaryDistance(const Polygon& p, Vector2 q) {
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        Vector2 a = p[i], b = p[(i + 1) % n], e = b - a;
        float t = e.sqrMagnitude() > 0 ? std::clamp(Vector2::dot(q - a, e) / e.sqrMagnitude(), 0.0f, 1.0f) : 0.0f;
        best = std::min(best, Vector2::distance(q, a + e * t));
    }
    return best;
}

Polygon starUnion(const Polygon& a, const Polygon& b) {
    // The common kernel point farthest from both polygons' edge lines keeps the
    // radial functions well conditioned.
    Vector2 centre;
    double bestMargin = 0;
    for (int iy = 0; iy <= 100; ++iy)
        for (int ix = 0; ix <= 100; ++ix) {
            Vector2 c(-0.5f + 0.01f * float(ix), -0.5f + 0.01f * float(iy));
            double m = std::min(kernelMargin(a, c), kernelMargin(b, c));
            if (m > bestMargin) bestMargin = m, centre = c;
        }
    if (bestMargin <= 1e-4) return contourUnion(a, b);

    std::vector<double> angles;
    for (const Polygon* p : {&a, &b})
        for (Vector2 v : *p) angles.push_back(std::atan2(double(v.y - centre.y), double(v.x - centre.x)));
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end(), [](double x, double y) { return y - x < 1e-9; }), angles.end());

    auto gap = [&](double angle) { return radiusAlong(a, centre, direction(angle)) - radiusAlong(b, centre, direction(angle)); };
    std::vector<double> all;
    for (size_t i = 0; i < angles.size(); ++i) {
        double lo = angles[i], hi = i + 1 < angles.size() ? angles[i + 1] : angles[0] + 2 * M_PI;
        all.push_back(lo);
        double glo = gap(lo), ghi = gap(hi);
        if ((glo > 1e-7 && ghi < -1e-7) || (glo < -1e-7 && ghi > 1e-7)) {
            // The outer boundary switches polygon here: find the crossing.
            for (int k = 0; k < 60; ++k) {
                double mid = (lo + hi) / 2, g = gap(mid);
                if ((g > 0) == (glo > 0)) lo = mid, glo = g;
                else hi = mid;
            }
            all.push_back((lo + hi) / 2);
        }
    }
    Polygon out;
    for (double angle : all) {
        Vector2 d = direction(angle);
        double r = std::max(radiusAlong(a, centre, d), radiusAlong(b, centre, d));
        out.push_back(centre + d * float(r));
    }
    return dropCollinear(out);
}

Polygon dropCollinear(const Polygon& in, float tolerance) {
    // Repeated points first: a point equal to its neighbour would read as collinear and both would go.
    Polygon p;
    for (Vector2 v : in)
        if (p.empty() || Vector2::distance(p.back(), v) > 1e-7f) p.push_back(v);
    while (p.size() > 1 && Vector2::distance(p.back(), p.front()) <= 1e-7f) p.pop_back();
    Polygon out;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
        double len = (next - prev).magnitude();
        if (len > 1e-9 && std::fabs(cross(prev, next, cur)) / len < tolerance &&
            Vector2::dot(cur - prev, next - cur) > 0)
            continue;
        out.push_back(cur);
    }
    return out;
}

Triangulation triangulateWithHole(const Polygon& outerIn, const Polygon& hole) {
    if (outerIn.size() < 3 || hole.size() < 3) throw std::runtime_error("triangulation needs two polygons of three points or more");
    // Bridge: from the hole's rightmost point straight along +x to the outer boundary.
    size_t m = 0;
    for (size_t i = 1; i < hole.size(); ++i)
        if (hole[i].x > hole[m].x) m = i;
    const Vector2 M = hole[m];
    Polygon outer;
    size_t bridgeAt = std::numeric_limits<size_t>::max();
    for (size_t i = 0, n = outerIn.size(); i < n; ++i) {
        outer.push_back(outerIn[i]);
        Vector2 a = outerIn[i], b = outerIn[(i + 1) % n];
        if (bridgeAt == std::numeric_limits<size_t>::max() && (a.y - M.y) * (b.y - M.y) < 0) {
            float x = a.x + (M.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (x > M.x) {
                outer.push_back({x, M.y});
                bridgeAt = outer.size() - 1;
            }
        }
    }
    if (bridgeAt == std::numeric_limits<size_t>::max()) throw std::runtime_error("the hole is not inside the outer polygon");

    Triangulation out;
    out.points = outer;
    out.points.insert(out.points.end(), hole.begin(), hole.end());
    const uint32_t holeBase = uint32_t(outer.size());
    std::vector<uint32_t> ring;
    for (size_t i = 0; i <= bridgeAt; ++i) ring.push_back(uint32_t(i));
    for (size_t k = 0; k <= hole.size(); ++k) ring.push_back(holeBase + uint32_t((m + hole.size() - k % hole.size()) % hole.size()));
    ring.push_back(uint32_t(bridgeAt));
    for (size_t i = bridgeAt + 1; i < outer.size(); ++i) ring.push_back(uint32_t(i));

    const auto& P = out.points;
    while (ring.size() > 3) {
        const size_t n = ring.size();
        bool clipped = false;
        for (size_t i = 0; i < n && !clipped; ++i) {
            uint32_t ia = ring[(i + n - 1) % n], ib = ring[i], ic = ring[(i + 1) % n];
            Vector2 a = P[ia], b = P[ib], c = P[ic];
            if (cross(a, b, c) <= 1e-12) continue;
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                uint32_t iv = ring[k];
                if (iv == ia || iv == ib || iv == ic) continue;
                Vector2 v = P[iv];
                if (v == a || v == b || v == c) continue;
                if (inTriangle(v, a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.triangles.insert(out.triangles.end(), {ia, ib, ic});
            ring.erase(ring.begin() + std::ptrdiff_t(i));
            clipped = true;
        }
        if (clipped) continue;
        // Only flat corners are left to remove; they add no area.
        size_t flat = n;
        for (size_t i = 0; i < n && flat == n; ++i)
            if (std::fabs(cross(P[ring[(i + n - 1) % n]], P[ring[i]], P[ring[(i + 1) % n]])) <= 1e-10) flat = i;
        if (flat == n) throw std::runtime_error("ear clipping found no ear (self-intersecting outline?)");
        ring.erase(ring.begin() + std::ptrdiff_t(flat));
    }
    if (cross(P[ring[0]], P[ring[1]], P[ring[2]]) > 1e-12) out.triangles.insert(out.triangles.end(), {ring[0], ring[1], ring[2]});
    return out;
}

} // namespace trackgen
