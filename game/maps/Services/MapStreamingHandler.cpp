/*
 * Turns a map-loaded event into a running streamer: the constructor subscribes, and OnMapLoaded
 * drops the previous streamer, puts a chunk provider and a MapStreamer on one new object, wires
 * them together and has the scene inject it. Dispose ends both the subscription and the streamer,
 * while the destructor ends only the subscription.
 */
#include "game/maps/Services/MapStreamingHandler.h"

#include "engine/scene/Scene.h"
#include "game/core/Logging/Logger.h"
#include "game/maps/Streaming/LoadedMapChunkProvider.h"
#include "game/maps/Streaming/MapStreamer.h"

namespace Services {

using Logging::Logger;

MapStreamingHandler::MapStreamingHandler(std::shared_ptr<IEventBus> bus) : eventBus(std::move(bus)) {
    if (!eventBus) {
        Logger::Warning("eventBus = null, стриминг не подпишется на MapLoadedEvent", TAG);
        return;
    }
    eventBus->Subscribe(EventHandler<Events::MapLoadedEvent>::Of(this, &MapStreamingHandler::OnMapLoaded));
    subscribed = true;
}

MapStreamingHandler::~MapStreamingHandler() {
    if (subscribed && eventBus) {
        eventBus->Unsubscribe(
            EventHandler<Events::MapLoadedEvent>::Of(this, &MapStreamingHandler::OnMapLoaded));
    }
}

void MapStreamingHandler::Dispose() {
    if (subscribed && eventBus) {
        eventBus->Unsubscribe(
            EventHandler<Events::MapLoadedEvent>::Of(this, &MapStreamingHandler::OnMapLoaded));
        // Cleared so that a second Dispose, or the destructor after it, does not unsubscribe
        // again.
        subscribed = false;
    }
    if (currentStreamer) {
        Engine::Scene::Object::Destroy(*currentStreamer);
    }
    currentStreamer.Reset();
}

void MapStreamingHandler::OnMapLoaded(const Events::MapLoadedEvent& evt) {
    Engine::Scene::GameObject* root = evt.MapRoot.Get();
    // While disabled, or when the map root is already gone, the event changes nothing and the
    // previous streamer stays.
    if (!enabled || root == nullptr) {
        return;
    }
    if (currentStreamer) {
        Engine::Scene::Object::Destroy(*currentStreamer);
    }
    currentStreamer.Reset();

    Engine::Scene::GameObject& streamerObject = root->scene().CreateGameObject("MapStreamer (auto)");
    // The provider is added before the streamer, so that MapStreamer::Awake can find it on the
    // same object.
    auto& provider = streamerObject.AddComponent<Maps::Streaming::LoadedMapChunkProvider>();
    provider.Initialize(root, ChunkSize, CollisionLayerName);
    auto& streamer = streamerObject.AddComponent<Maps::Streaming::MapStreamer>();
    streamer.Configure(&provider, Radius, Verbose);
    // Injection is what hands the streamer its event bus. If it throws, the streamer is kept,
    // since MapStreamer::Start can still bind to an object tagged "Player".
    try {
        root->scene().InjectGameObject(streamerObject);
    } catch (const std::exception& error) {
        Logger::Warning(std::string("Не удалось инжектировать MapStreamer: ") + error.what(), TAG);
    }
    currentStreamer = &streamerObject;
    Logger::Info("Стример создан для карты '" + evt.LocationSlug + "' (тип=" + evt.LocationType + ")", TAG);
}

}  // namespace Services
