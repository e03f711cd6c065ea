#pragma once
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "game/core/Events/IEventBus.h"
#include "game/core/Events/MapLoadedEvent.h"
#include "game/maps/interfaces/IMapStreamingHandler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Services {

// Streams every placed map: on MapLoadedEvent it replaces the streamer object of the previous map by a
// new "MapStreamer (auto)" in the map's scene, whose provider hides the map's visual layers and whose
// streamer builds the 5 × 5 chunks of 32 × 32 cells around the local player. Main thread only.
class MapStreamingHandler final : public Interfaces::IMapStreamingHandler {
public:
    static constexpr std::string_view TAG = "MapStreaming";

    explicit MapStreamingHandler(std::shared_ptr<IEventBus> bus);
    ~MapStreamingHandler() override;

    bool Enabled() const override { return enabled; }
    void SetEnabled(bool value) override { enabled = value; }
    void Dispose() override;

    std::int32_t ChunkSize = 32;
    std::int32_t Radius = 2;
    std::string CollisionLayerName = "collision";
    bool Verbose = false;

    Engine::Scene::GameObject* CurrentStreamer() const { return currentStreamer.Get(); }

    void OnMapLoaded(const Events::MapLoadedEvent& evt);

private:
    std::shared_ptr<IEventBus> eventBus;
    Engine::Scene::Ref<Engine::Scene::GameObject> currentStreamer;
    bool enabled = true;
    bool subscribed = false;
};

}  // namespace Services
