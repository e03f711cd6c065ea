#pragma once
#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Scene {
class Scene;
struct FrameHooks;
}  // namespace Engine::Scene

namespace Engine::Physics {

class Collider2D;
class PhysicsWorld;

// The 2D physics of the engine runtime: one zero-gravity world per scene, made when the first body of a scene
// appears, the named physics layers and their collision matrix. The frame loop steps the worlds of the
// loaded scene and of the persistent objects after the FixedUpdate of each fixed step, then delivers
// the trigger enter and exit events of that step. Main thread only.
class Physics2D final {
public:
    static constexpr int LAYER_COUNT = 32;

    // Hooks the step and the trigger delivery into a frame loop's fixed step.
    static void InstallHooks(Engine::Scene::FrameHooks& hooks);

    // One step of every live world, then the worlds left empty by unloaded scenes are dropped.
    static void Step(float deltaSeconds);
    // Sends the trigger enter and exit events recorded by the last steps to both objects of each pair
    // (through GameObject::SendTriggerEnter2D / SendTriggerExit2D), in the order they happened. A pair
    // whose collider has been destroyed meanwhile is skipped.
    static void DeliverTriggers();

    static PhysicsWorld& WorldFor(Engine::Scene::Scene& scene);

    // Layer names are a project setting: layer 0 is "Default"; the others are unnamed until named.
    static void SetLayerName(int layer, std::string name);
    // The index of a named layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    // Whether colliders on the two layers pass through each other (false for every pair at start).
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // The collision mask of a layer: bit n set when it collides with layer n.
    static std::uint32_t CollisionMask(int layer);

    // The first collider of the loaded scene's world (then the persistent one) that holds the point.
    static Collider2D* OverlapPoint(Vector2 point);

    // The queries of a 3D world over the flat one, for callers that think in space (the shelter's
    // ground picking): every collider lies in the z plane of its object's position, seen along the view
    // axis. Both look at the enabled colliders of the loaded and the persistent scene whose object's
    // layer is in layerMask (bit n for layer n), triggers included.
    static constexpr std::uint32_t ALL_LAYERS = 0xFFFFFFFFu;
    struct RaycastHit {
        Vector3 point;
        float distance = 0.0f;  // along the ray, in multiples of its direction's length
        Collider2D* collider = nullptr;
    };
    // The nearest collider the ray crosses within maxDistance: where the ray meets a collider's plane
    // inside its shape. A ray parallel to the plane meets none.
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask);
    // The colliders a sphere touches: its cut through each collider's plane, a disc, overlaps the
    // shape. In the order the scene lists them.
    static std::vector<Collider2D*> OverlapSphere(Vector3 centre, float radius, std::uint32_t layerMask);
};

}  // namespace Engine::Physics
