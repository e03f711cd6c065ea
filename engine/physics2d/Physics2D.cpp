/*
 * Keeps a physics world for each scene that asked for one, together with the layer names and
 * collision masks, in state held by the current runtime. Step advances the worlds, whose sinks
 * queue trigger events, and DeliverTriggers later empties the queues and messages the objects, so
 * handlers do not run inside a world step. OverlapPoint asks the worlds directly. Raycast and
 * OverlapSphere instead walk the colliders and reduce each 3D question to a 2D test in that
 * collider's z plane.
 */
#include "engine/physics2d/Physics2D.h"

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <box2d/box2d.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace Engine::Physics {
namespace {

// Holds Refs rather than raw pointers because a collider can be destroyed between the step that
// records the event and its delivery; Get() then yields null.
struct TriggerEvent {
    bool enter = true;
    Engine::Scene::Ref<Collider2D> a;
    Engine::Scene::Ref<Collider2D> b;
};

// A scene's world and the trigger events of its steps until they are delivered.
struct SceneWorld {
    PhysicsWorld world;
    std::vector<TriggerEvent> events;
};

struct State {
    std::map<Engine::Scene::Scene*, std::unique_ptr<SceneWorld>> worlds;
    std::array<std::string, Physics2D::LAYER_COUNT> names{};
    std::array<std::uint32_t, Physics2D::LAYER_COUNT> masks{};

    State() { ResetLayers(); }
    void ResetLayers() {
        names.fill({});
        names[0] = "Default";
        // All bits set: at start every layer collides with every other and with itself.
        masks.fill(0xFFFFFFFFu);
    }
};

State& Global() {
    return Engine::Runtime::Current().Get<State>();
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < Physics2D::LAYER_COUNT;
}

}  // namespace

// Wraps the hooks already present, which run first. Call it once per FrameHooks: a second call
// would wrap the first, and each fixed step would then advance the worlds twice.
void Physics2D::InstallHooks(Engine::Scene::FrameHooks& hooks) {
    auto previousStep = hooks.physicsStep;
    hooks.physicsStep = [previousStep](float deltaSeconds) {
        if (previousStep) {
            previousStep(deltaSeconds);
        }
        Step(deltaSeconds);
    };
    auto previousTriggers = hooks.deliverTriggers;
    hooks.deliverTriggers = [previousTriggers] {
        if (previousTriggers) {
            previousTriggers();
        }
        DeliverTriggers();
    };
}

void Physics2D::Step(float deltaSeconds) {
    auto& worlds = Global().worlds;
    auto& scenes = Engine::Scene::SceneManager::Instance();
    for (auto it = worlds.begin(); it != worlds.end();) {
        const bool current = it->first == &scenes.ActiveScene() || it->first == &scenes.PersistentScene();
        // A world is dropped only when its scene is neither active nor persistent and no body is
        // left in it, since a Rigidbody2D keeps a pointer to its world for as long as it has a
        // body. A leftover world with bodies is still stepped. Undelivered events go with a
        // dropped world.
        if (!current && it->second->world.BodyCount() == 0) {
            it = worlds.erase(it);
            continue;
        }
        it->second->world.Step(deltaSeconds);
        ++it;
    }
}

void Physics2D::DeliverTriggers() {
    std::vector<TriggerEvent> events;
    for (auto& [scene, entry] : Global().worlds) {
        std::vector<TriggerEvent> taken;
        // All queues are emptied before the first handler runs, so a handler may create worlds or
        // cause new events without disturbing this loop; new events wait for the next delivery.
        // Order is kept within a world, and the worlds follow one another in map order.
        taken.swap(entry->events);
        events.insert(events.end(), taken.begin(), taken.end());
    }
    for (const auto& event : events) {
        Collider2D* a = event.a.Get();
        Collider2D* b = event.b.Get();
        if (a == nullptr || b == nullptr) {
            continue;
        }
        // The first handler may destroy either object, so both are held through Refs and checked
        // again before the second message is sent.
        Engine::Scene::Ref<Engine::Scene::GameObject> objectA(&a->gameObject());
        Engine::Scene::Ref<Engine::Scene::GameObject> objectB(&b->gameObject());
        if (event.enter) {
            objectA->SendTriggerEnter2D(*objectB);
            if (objectA && objectB) {
                objectB->SendTriggerEnter2D(*objectA);
            }
        } else {
            objectA->SendTriggerExit2D(*objectB);
            if (objectA && objectB) {
                objectB->SendTriggerExit2D(*objectA);
            }
        }
    }
}

// Creates the world on the first request for a scene. The reference holds until Step drops the
// world.
PhysicsWorld& Physics2D::WorldFor(Engine::Scene::Scene& scene) {
    auto& slot = Global().worlds[&scene];
    if (!slot) {
        slot = std::make_unique<SceneWorld>();
        // Fixtures carry their collider as user data.
        slot->world.SetTriggerSink([entry = slot.get()](bool enter, std::uintptr_t a, std::uintptr_t b) {
            entry->events.push_back({enter, Engine::Scene::Ref<Collider2D>(reinterpret_cast<Collider2D*>(a)),
                                     Engine::Scene::Ref<Collider2D>(reinterpret_cast<Collider2D*>(b))});
        });
    }
    return slot->world;
}

void Physics2D::SetLayerName(int layer, std::string name) {
    if (ValidLayer(layer)) {
        Global().names[static_cast<std::size_t>(layer)] = std::move(name);
    }
}

int Physics2D::NameToLayer(std::string_view name) {
    // Unnamed layers store an empty name, so without this check an empty search would return the
    // first unnamed layer. When two layers share a name, the lower index wins.
    if (name.empty()) {
        return -1;
    }
    const auto& names = Global().names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string Physics2D::LayerToName(int layer) {
    return ValidLayer(layer) ? Global().names[static_cast<std::size_t>(layer)] : std::string();
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        return;
    }
    auto& masks = Global().masks;
    const auto a = static_cast<std::size_t>(layerA);
    const auto b = static_cast<std::size_t>(layerB);
    if (ignore) {
        // Both masks change together to keep the matrix symmetric. Ignoring layers 3 and 5 clears
        // bit 5 in the mask of layer 3 and bit 3 in the mask of layer 5; for a layer paired with
        // itself both lines clear the same bit.
        masks[a] &= ~(1u << b);
        masks[b] &= ~(1u << a);
    } else {
        masks[a] |= 1u << b;
        masks[b] |= 1u << a;
    }
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        return false;
    }
    return (Global().masks[static_cast<std::size_t>(layerA)] & (1u << layerB)) == 0;
}

std::uint32_t Physics2D::CollisionMask(int layer) {
    // An invalid layer collides with everything, which agrees with GetIgnoreLayerCollision
    // returning false for it.
    return ValidLayer(layer) ? Global().masks[static_cast<std::size_t>(layer)] : 0xFFFFFFFFu;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point) {
    auto& scenes = Engine::Scene::SceneManager::Instance();
    for (Engine::Scene::Scene* scene : {&scenes.ActiveScene(), &scenes.PersistentScene()}) {
        // Uses find rather than WorldFor so that a query does not create a world for a scene
        // without bodies.
        auto found = Global().worlds.find(scene);
        if (found != Global().worlds.end()) {
            if (const std::uintptr_t collider = found->second->world.OverlapPoint(point)) {
                return reinterpret_cast<Collider2D*>(collider);
            }
        }
    }
    return nullptr;
}

namespace {

// The colliders that take part in the queries: live fixtures on an object of a layer in the mask.
std::vector<Collider2D*> QueryableColliders(std::uint32_t layerMask) {
    std::vector<Collider2D*> found;
    for (Collider2D* collider : Engine::Scene::Object::FindObjectsOfType<Collider2D>()) {
        const int layer = collider->gameObject().Layer();
        // The range check must come before the shift, because shifting a 32-bit value by a
        // negative count or by 32 and more is undefined.
        if (collider->ShapeCount() == 0 || layer < 0 || layer >= Physics2D::LAYER_COUNT ||
            (layerMask & (1u << layer)) == 0) {
            continue;
        }
        found.push_back(collider);
    }
    return found;
}

}  // namespace

std::optional<Physics2D::RaycastHit> Physics2D::Raycast(const Ray& ray, float maxDistance,
                                                        std::uint32_t layerMask) {
    // A ray that runs parallel to the planes would divide by zero below.
    if (ray.direction.z == 0.0f) {
        return std::nullopt;
    }
    std::optional<RaycastHit> nearest;
    for (Collider2D* collider : QueryableColliders(layerMask)) {
        const float plane = collider->transform().Position().z;
        // The direction is not normalised, so the distance counts its lengths: from z -10 with
        // direction z 2, a plane at z 0 is at distance 5. A negative value means the plane lies
        // behind the origin. On a tie the collider found first is kept.
        const float distance = (plane - ray.origin.z) / ray.direction.z;
        if (distance < 0.0f || distance > maxDistance || (nearest && distance >= nearest->distance)) {
            continue;
        }
        const Vector3 point = ray.GetPoint(distance);
        if (collider->OverlapPoint(point.XY())) {
            // Takes z from the plane itself, so rounding in GetPoint does not lift the hit off it.
            nearest = RaycastHit{{point.x, point.y, plane}, distance, collider};
        }
    }
    return nearest;
}

std::vector<Collider2D*> Physics2D::OverlapSphere(Vector3 centre, float radius, std::uint32_t layerMask) {
    std::vector<Collider2D*> touched;
    for (Collider2D* collider : QueryableColliders(layerMask)) {
        const float height = collider->transform().Position().z - centre.z;
        // Also keeps the square root below from getting a negative argument.
        if (std::abs(height) > radius) {
            continue;
        }
        // Radius of the disc that the sphere cuts out of the plane: radius 5 at height 3 gives 4,
        // and a sphere that just touches the plane gives 0.
        const float cut = std::sqrt(radius * radius - height * height);
        if (collider->OverlapCircle(centre.XY(), cut)) {
            touched.push_back(collider);
        }
    }
    return touched;
}

}  // namespace Engine::Physics
