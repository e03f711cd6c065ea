/*
 * Turns a set of member colliders into as few convex shapes as a row-wise merge allows.
 * MergeShapes groups boxes into rows of equal size and height, sorts each row by x and emits one
 * rectangle per unbroken run, while other colliders append their own shapes unchanged.
 * GenerateGeometry only triggers the inherited rebuild.
 */
#include "engine/physics2d/CompositeCollider2D.h"

#include "engine/physics2d/BoxCollider2D.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace Engine::Physics {
namespace {

// Serves both as the step of the row keys and as the largest gap or overlap at which two box edges
// still count as touching.
constexpr float EPSILON = 1e-4f;

// Rows are keyed by box size and centre height, quantised so that float noise does not split them.
std::tuple<long, long, long> RowKey(Vector2 size, float centreY) {
    auto q = [](float v) { return std::lround(v / EPSILON); };
    return {q(size.x), q(size.y), q(centreY)};
}

}  // namespace

void CompositeCollider2D::GenerateGeometry() {
    Rebuild();
}

void CompositeCollider2D::AppendShapes(std::vector<std::vector<Vector2>>&, std::vector<Circle>&) const {
    // A composite has no shape of its own: MergeShapes builds it from its members.
}

void CompositeCollider2D::MergeShapes(const std::vector<const Collider2D*>& members,
                                      std::vector<std::vector<Vector2>>& polygons,
                                      std::vector<Circle>& circles) const {
    struct Box {
        Vector2 centre;
        Vector2 size;
    };
    std::map<std::tuple<long, long, long>, std::vector<Box>> rows;
    for (const Collider2D* member : members) {
        if (const auto* box = dynamic_cast<const BoxCollider2D*>(member)) {
            const Box item{box->Offset(), box->Size()};
            rows[RowKey(item.size, item.centre.y)].push_back(item);
        } else {
            member->AppendShapes(polygons, circles);
        }
    }
    for (auto& [key, boxes] : rows) {
        std::sort(boxes.begin(), boxes.end(),
                  [](const Box& a, const Box& b) { return a.centre.x < b.centre.x; });
        std::size_t i = 0;
        while (i < boxes.size()) {
            const Box& first = boxes[i];
            float right = first.centre.x + first.size.x * 0.5f;
            std::size_t j = i + 1;
            // Extends the run while the next left edge meets the current right edge. Boxes of
            // width 1 centred at x 0, 1 and 3 give two runs, -0.5 to 1.5 and 2.5 to 3.5. A
            // duplicate box does not meet that edge, so it starts a run of its own.
            while (j < boxes.size() &&
                   std::abs(boxes[j].centre.x - boxes[j].size.x * 0.5f - right) < EPSILON) {
                right = boxes[j].centre.x + boxes[j].size.x * 0.5f;
                ++j;
            }
            const float left = first.centre.x - first.size.x * 0.5f;
            const float bottom = first.centre.y - first.size.y * 0.5f;
            const float top = first.centre.y + first.size.y * 0.5f;
            // Starts at the bottom left and goes counter-clockwise, the winding that AppendShapes
            // promises for its polygons.
            polygons.push_back({{left, bottom}, {right, bottom}, {right, top}, {left, top}});
            i = j;
        }
    }
}

}  // namespace Engine::Physics
