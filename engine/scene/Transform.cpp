/*
 * Stores position, rotation and scale relative to the parent and works out world values by
 * climbing the parent chain on each call. TransformPoint applies scale, rotation and offset from
 * the node up to the root; InverseTransformPoint undoes them from the root down. The world setters
 * convert their argument to local values through the parent. Rotation is one angle in degrees
 * about the z axis.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

#include <cmath>
#include <numbers>

namespace Engine::Scene {
namespace {

// Turns x and y and leaves z alone: (1, 0) by 90 degrees gives (0, 1). A zero angle returns the
// point exactly, without rounding.
Vector3 Rotate(Vector3 point, float degrees) {
    if (degrees == 0.0f) {
        return point;
    }
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    return {point.x * cosine - point.y * sine, point.x * sine + point.y * cosine, point.z};
}

// An axis scaled to zero has no inverse; 0 is returned there to keep infinities and NaN out of
// positions.
float SafeDivide(float value, float divisor) {
    return divisor == 0.0f ? 0.0f : value / divisor;
}

}  // namespace

namespace Detail {
std::weak_ptr<const void> TransformLifeToken(const Transform& transform) {
    return transform.gameObject().LifeToken();
}
}  // namespace Detail

Transform::Transform(GameObject& owner) : object(owner) {}

Transform::~Transform() = default;

Vector3 Transform::TransformPoint(Vector3 localPoint) const {
    // The order matters: with scale 2, rotation 90 and position (5, 0, 0), the point (1, 0, 0)
    // becomes (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
    const Vector3 scaled{localPoint.x * localScale.x, localPoint.y * localScale.y,
                         localPoint.z * localScale.z};
    const Vector3 inParent = localPosition + Rotate(scaled, localRotation);
    return parent != nullptr ? parent->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 worldPoint) const {
    // The parents are undone first, then offset, rotation and scale, the reverse of
    // TransformPoint.
    const Vector3 inParent = parent != nullptr ? parent->InverseTransformPoint(worldPoint) : worldPoint;
    const Vector3 unrotated = Rotate(inParent - localPosition, -localRotation);
    return {SafeDivide(unrotated.x, localScale.x), SafeDivide(unrotated.y, localScale.y),
            SafeDivide(unrotated.z, localScale.z)};
}

Vector3 Transform::Position() const {
    return parent != nullptr ? parent->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 position) {
    localPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
}

float Transform::Rotation() const {
    // Angles add up without wrapping: 350 under a parent at 20 gives 370.
    return parent != nullptr ? parent->Rotation() + localRotation : localRotation;
}

void Transform::SetRotation(float degrees) {
    localRotation = parent != nullptr ? degrees - parent->Rotation() : degrees;
}

// Multiplies scales axis by axis and leaves rotation out: (2, 1, 1) over (1, 3, 1) gives (2, 3,
// 1).
Vector3 Transform::LossyScale() const {
    if (parent == nullptr) {
        return localScale;
    }
    const Vector3 parentScale = parent->LossyScale();
    return {parentScale.x * localScale.x, parentScale.y * localScale.y, parentScale.z * localScale.z};
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneManager::Instance().Reparent(object, newParent, worldPositionStays);
}

Transform& Transform::Root() {
    Transform* node = this;
    while (node->parent != nullptr) {
        node = node->parent;
    }
    return *node;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at the node itself, so a transform counts as its own child.
    for (const Transform* node = this; node != nullptr; node = node->parent) {
        if (node == &ancestor) {
            return true;
        }
    }
    return false;
}

Transform& Transform::GetChild(std::size_t index) const {
    // The at() call throws std::out_of_range for an index past the last child.
    return children.at(index)->transform();
}

// Each step looks at direct children only and takes the first with the name, without going back:
// if the first of two "Arm" children has no "Hand", "Arm/Hand" gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty steps are skipped, so "Arm//Hand" equals "Arm/Hand".
        if (step.empty()) {
            continue;
        }
        const Transform* next = nullptr;
        for (const auto& child : node->children) {
            if (child->Name() == step) {
                next = &child->transform();
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        node = next;
    }
    // An empty path, or one of slashes only, never leaves the start and yields null.
    return node == this ? nullptr : const_cast<Transform*>(node);
}

}  // namespace Engine::Scene
