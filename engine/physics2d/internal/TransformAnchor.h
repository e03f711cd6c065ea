#pragma once
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

#include <memory>

namespace Engine::Physics {

// A body's pose kept in an object's transform; the body stops following once the transform is
// destroyed.
class TransformAnchor final : public IBodyAnchor {
public:
    explicit TransformAnchor(Engine::Scene::Transform& transform) : target(&transform) {}

    static std::unique_ptr<IBodyAnchor> For(Engine::Scene::Transform& transform) {
        return std::make_unique<TransformAnchor>(transform);
    }

    bool Alive() const override { return target.Get() != nullptr; }
    Vector3 Position() const override { return target->Position(); }
    float Rotation() const override { return target->Rotation(); }
    void SetPose(Vector3 position, float rotation) override {
        target->SetPosition(position);
        target->SetRotation(rotation);
    }

private:
    Engine::Scene::Ref<Engine::Scene::Transform> target;
};

}  // namespace Engine::Physics
