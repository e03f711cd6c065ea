/*
 * Turns an outline of points into counter-clockwise triangles by ear clipping. SetPoints stores
 * the outline and reports the change; AppendShapes then shifts a copy by the offset and passes it
 * to Triangulate. That function removes repeated points, fixes the winding and cuts off one corner
 * at a time until a triangle is left or no corner can be cut.
 */
#include "engine/physics2d/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>

namespace Engine::Physics {
namespace {

// Twice the signed area of the triangle o, a, b: positive when b lies to the left of the line from
// o to a. For (0,0), (1,0), (0,1) it is 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Expects a counter-clockwise triangle. Points on an edge count as inside, so a vertex touching
// the cut also blocks an ear.
bool InsideTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    return Cross(a, b, p) >= 0.0f && Cross(b, c, p) >= 0.0f && Cross(c, a, p) >= 0.0f;
}

}  // namespace

void PolygonCollider2D::SetPoints(std::vector<Vector2> value) {
    points = std::move(value);
    ShapeChanged();
}

void PolygonCollider2D::AppendShapes(std::vector<std::vector<Vector2>>& polygons,
                                     std::vector<Circle>&) const {
    std::vector<Vector2> shifted;
    shifted.reserve(points.size());
    for (const Vector2& point : points) {
        shifted.push_back(point + Offset());
    }
    for (auto& triangle : Triangulate(std::move(shifted))) {
        polygons.push_back(std::move(triangle));
    }
}

std::vector<std::vector<Vector2>> PolygonCollider2D::Triangulate(std::vector<Vector2> polygon) {
    std::vector<std::vector<Vector2>> triangles;
    // Drop repeated points, including a closing point equal to the first.
    std::vector<Vector2> ring;
    for (const Vector2& point : polygon) {
        if (ring.empty() || Vector2::Distance(ring.back(), point) > 1e-6f) {
            ring.push_back(point);
        }
    }
    if (ring.size() > 1 && Vector2::Distance(ring.front(), ring.back()) <= 1e-6f) {
        ring.pop_back();
    }
    if (ring.size() < 3) {
        return triangles;
    }
    float twiceArea = 0.0f;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vector2& a = ring[i];
        const Vector2& b = ring[(i + 1) % ring.size()];
        // Shoelace sum: the unit square gives 2 counter-clockwise and -2 clockwise. The ear tests
        // below rely on a counter-clockwise ring, hence the reversal when it is negative.
        twiceArea += a.x * b.y - b.x * a.y;
    }
    if (twiceArea < 0.0f) {
        std::reverse(ring.begin(), ring.end());
    }
    // Ear clipping: O(n^3) at worst, fine for the few points of an authored shape.
    std::size_t guard = ring.size() * ring.size() + 8;
    // Each pass either removes one point or leaves the loop, so the guard is only a backstop: five
    // points need at most two passes.
    while (ring.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Vector2 prev = ring[(i + ring.size() - 1) % ring.size()];
            const Vector2 curr = ring[i];
            const Vector2 next = ring[(i + 1) % ring.size()];
            if (Cross(prev, curr, next) <= 0.0f) {
                continue;  // reflex or flat corner
            }
            bool containsOther = false;
            for (std::size_t j = 0; j < ring.size() && !containsOther; ++j) {
                const Vector2 p = ring[j];
                // Compares positions, not indices, so a second vertex at the same place as a
                // corner does not block the ear.
                if (p == prev || p == curr || p == next) {
                    continue;
                }
                containsOther = InsideTriangle(p, prev, curr, next);
            }
            if (containsOther) {
                continue;
            }
            triangles.push_back({prev, curr, next});
            // The erase shifts the later indices, so the scan starts again from the first corner.
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) {
            break;  // not a simple polygon; keep what was clipped
        }
    }
    // Adds the last triangle unless it is flat. A convex pentagon gives two ears and this one; a
    // ring that got stuck with more than three points adds nothing here.
    if (ring.size() == 3 && Cross(ring[0], ring[1], ring[2]) > 0.0f) {
        triangles.push_back(ring);
    }
    return triangles;
}

}  // namespace Engine::Physics
