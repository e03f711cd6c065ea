#pragma once
#include "engine/core/Math.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine::Scene {

class GameObject;

// Position, rotation (degrees about z, counter-clockwise) and scale of a game object, relative to
// its parent, and the hierarchy itself: a transform owns its children's game objects. World values
// are composed through the parents on every read. Part of its GameObject, never made on its own.
// Main thread only.
class Transform final {
public:
    explicit Transform(GameObject& owner);
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return object; }

    Vector3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vector3 position) { localPosition = position; }
    float LocalRotation() const { return localRotation; }
    void SetLocalRotation(float degrees) { localRotation = degrees; }
    Vector3 LocalScale() const { return localScale; }
    void SetLocalScale(Vector3 scale) { localScale = scale; }

    Vector3 Position() const;
    void SetPosition(Vector3 position);
    float Rotation() const;
    void SetRotation(float degrees);
    Vector3 LossyScale() const;
    // Moves by delta in world space.
    void Translate(Vector3 delta) { SetPosition(Position() + delta); }

    // A point from this transform's local space to world space, and back.
    Vector3 TransformPoint(Vector3 localPoint) const;
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;

    Transform* Parent() const { return parent; }
    // Moves the object (with its children) under newParent, or to the root of its scene when null.
    // worldPositionStays keeps its world position, rotation and scale; otherwise its local values are
    // kept. A parent inside the object's own subtree, or an object being destroyed, is refused with an
    // error line. Moving under an object of another scene moves the object into that scene.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;

    std::size_t ChildCount() const { return children.size(); }
    Transform& GetChild(std::size_t index) const;
    // A descendant by its path of child names ("a/b"), inactive children included; null when absent.
    Transform* Find(std::string_view path) const;

private:
    friend class SceneManager;
    friend class GameObject;

    GameObject& object;
    Transform* parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> children;
    Vector3 localPosition;
    float localRotation = 0.0f;
    Vector3 localScale{1.0f, 1.0f, 1.0f};
};

}  // namespace Engine::Scene
