/*
 * Takes a player from a chosen location slug to a loaded scene. The slug is looked up in the
 * metaserver's location list, and the type found there picks the path: an offline type loads its
 * scene at once, a matchmaking type is queued, polled, accepted and joined first. Both paths end
 * in EnterScene, which fills the static RaidSessionContext and then requests the scene. A step
 * that fails makes the launch return false before EnterScene is reached, so a failed launch does
 * not write the context here.
 */
#include "game/scenes/RaidLauncher/RaidLauncher.h"

#include "engine/scene/SceneManager.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/backend/Interfaces/Models/AcceptMatchResponse.h"
#include "game/backend/Interfaces/Models/GameLocationInfo.h"
#include "game/backend/Interfaces/Models/GameLocationType.h"
#include "game/backend/Interfaces/Models/MatchmakingStatus.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/AsyncDelay.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/scenes/interfaces/RaidSessionContext.h"

#include <nlohmann/json.hpp>

#include <map>
#include <utility>

namespace Services {

using Interfaces::MetaserverResponse;
using Logging::Logger;
using Models::GameLocationInfo;
using Models::GameLocationType;
using Models::MatchmakingStatus;

namespace {

// These must match the names registered with SceneManager, because SceneAvailable refuses a launch
// whose scene is not registered.
constexpr std::string_view SHELTER_SCENE = "Shelter";
constexpr std::string_view RAID_OFFLINE_SCENE = "RaidOffline";
constexpr std::string_view RAID_SCENE = "Raid";

using Models::AcceptMatchWrapper;
using Models::MatchmakingStatusWrapper;

// A reply without a body is parsed as an empty string. Success of the request therefore does not
// prove that there is content, and callers test the wrapper's data before reading it.
template <typename T>
T ParseReply(const MetaserverResponse& response) {
    return Models::ModelJson::Parse<T>(response.RawJson.value_or(std::string()));
}

// Calling an empty std::function throws, so this test is what allows a launch without a status
// callback.
void Report(const Interfaces::IRaidLauncher::StatusCallback& onStatus, const std::string& text) {
    if (onStatus) {
        onStatus(text);
    }
}

// A scene load of an unregistered name does nothing but a console line; the launch must not report
// it as requested.
bool SceneAvailable(std::string_view scene, const Interfaces::IRaidLauncher::StatusCallback& onStatus) {
    if (Engine::Scene::SceneManager::Instance().HasScene(scene)) {
        return true;
    }
    Logger::Error("Сцена '" + std::string(scene) + "' не зарегистрирована", RaidLauncher::TAG);
    Report(onStatus, "Сцена недоступна");
    return false;
}

// The context is static and outlives the scene change, which is how the values reach the next
// scene. Reset has to come before the assignments, and LoadScene after them, so that the new scene
// finds its own slug, type and match id. An offline launch passes no match id.
void EnterScene(std::string_view scene, const GameLocationInfo& location,
                std::optional<std::string> matchId) {
    RaidSessionContext::Reset();
    RaidSessionContext::LocationSlug = location.slug;
    RaidSessionContext::LocationType = location.type;
    RaidSessionContext::NakamaMatchId = std::move(matchId);
    Engine::Scene::SceneManager::Instance().LoadScene(scene);
}

}  // namespace

RaidLauncher::RaidLauncher(std::shared_ptr<Interfaces::IMetaserverService> metaserver,
                           std::shared_ptr<Interfaces::IMatchmakingService> matchmaking)
    : metaserverService(std::move(metaserver)), matchmakingService(std::move(matchmaking)) {}

// The slug and the callback are taken by value so that the coroutine frame owns them across the
// awaits; references to a caller's temporaries could dangle by then. An empty slug is refused with
// a log line only, before any status text is reported.
Engine::Async::Task<bool> RaidLauncher::LaunchRaidAsync(std::string locationSlug, StatusCallback onStatus) {
    if (locationSlug.empty()) {
        Logger::Warning("LaunchRaidAsync: locationSlug пуст", TAG);
        co_return false;
    }

    Report(onStatus, "Поиск локации...");
    const std::optional<GameLocationInfo> location = co_await FetchLocationInfoAsync(locationSlug);
    if (!location) {
        Logger::Error("Локация '" + locationSlug + "' не найдена в /v1/locations", TAG);
        Report(onStatus, "Локация недоступна");
        co_return false;
    }

    Logger::Info("Запуск локации '" + locationSlug + "', type='" + location->type + "'", TAG);
    // This branch runs without suspending, so the plain references that LaunchOffline takes stay
    // valid. A type that fits neither test falls through to the refusal at the end, and no scene
    // is loaded.
    if (GameLocationType::IsOffline(location->type)) {
        co_return LaunchOffline(*location, onStatus);
    }
    if (GameLocationType::RequiresMatchmaking(location->type)) {
        co_return co_await LaunchOnlineWithMatchmakingAsync(*location, onStatus);
    }
    Logger::Warning("Тип локации '" + location->type + "' пока не поддержан в RaidLauncher", TAG);
    Report(onStatus, "Тип локации не поддерживается");
    co_return false;
}

// The whole list is fetched on each launch and scanned for an exact match; if a slug appeared
// twice, the first entry would win. A failed request and an unknown slug both come back as null,
// so the player sees the same text for both and only the log tells them apart.
Engine::Async::Task<std::optional<GameLocationInfo>> RaidLauncher::FetchLocationInfoAsync(std::string slug) {
    const MetaserverResponse response = co_await metaserverService->GetAsync("/locations");
    if (!response.Success) {
        Logger::Error("Не удалось получить /locations: " + response.Error.value_or(std::string()), TAG);
        co_return std::nullopt;
    }
    const auto list = ParseReply<Models::LocationListResponse>(response);
    if (list.data) {
        for (const GameLocationInfo& location : *list.data) {
            if (location.slug == slug) {
                co_return location;
            }
        }
    }
    co_return std::nullopt;
}

bool RaidLauncher::LaunchOffline(const GameLocationInfo& location, const StatusCallback& onStatus) {
    Logger::Info("Offline-вход в локацию '" + location.slug + "' (type=" + location.type + ")", TAG);
    Report(onStatus, "Загрузка карты...");
    // Only the shelter has a scene of its own; the other offline types share RaidOffline and are
    // told apart there by the slug and type in the context.
    const std::string_view scene =
        location.type == GameLocationType::Shelter ? SHELTER_SCENE : RAID_OFFLINE_SCENE;
    if (!SceneAvailable(scene, onStatus)) {
        return false;
    }
    EnterScene(scene, location, std::nullopt);
    return true;
}

Engine::Async::Task<bool> RaidLauncher::LaunchOnlineWithMatchmakingAsync(GameLocationInfo location,
                                                                         StatusCallback onStatus) {
    // Checked before queueing: a ticket taken for a raid that cannot be shown would stay on the
    // metaserver and the joined match would be left unused.
    if (!SceneAvailable(RAID_SCENE, onStatus)) {
        co_return false;
    }

    Report(onStatus, "Постановка в очередь...");
    nlohmann::ordered_json body;
    body["location_slug"] = location.slug;
    const MetaserverResponse queued =
        co_await metaserverService->PostAsync("/matchmaking/queue", std::move(body));
    if (!queued.Success) {
        Logger::Error("Queue упал: " + queued.Error.value_or(std::string()), TAG);
        Report(onStatus, "Ошибка очереди");
        co_return false;
    }

    // The poll has already reported why it ended without a match, so nothing is added here. Only
    // the presence of a status matters; the match id comes from the accept reply.
    const std::optional<MatchmakingStatus> ready = co_await PollMatchmakingStatusAsync(onStatus);
    if (!ready) {
        co_return false;
    }

    Report(onStatus, "Подключение к матчу...");
    const MetaserverResponse accepted = co_await metaserverService->PostAsync("/matchmaking/accept");
    if (!accepted.Success) {
        Logger::Error("Accept упал: " + accepted.Error.value_or(std::string()), TAG);
        Report(onStatus, "Ошибка accept");
        co_return false;
    }
    const auto accept = ParseReply<AcceptMatchWrapper>(accepted);
    // A successful reply without a match id is treated as a failure, since there would be nothing
    // to join.
    if (!accept.data || accept.data->nakama_match_id.empty()) {
        Logger::Error("Accept не вернул nakama_match_id", TAG);
        Report(onStatus, "Сервер не вернул match_id");
        co_return false;
    }
    const Models::AcceptMatchResponse& match = *accept.data;

    // The metadata stays null unless a session token was issued. The token decides for both
    // entries: with a token the session id is sent too, even if it is empty.
    std::optional<std::map<std::string, std::string>> metadata;
    if (!match.session_token.empty()) {
        metadata = std::map<std::string, std::string>{{"session_token", match.session_token},
                                                      {"session_id", match.session_id}};
    }
    const bool joined =
        co_await matchmakingService->JoinMatchAsync(match.nakama_match_id, std::move(metadata));
    if (!joined) {
        Logger::Error("JoinMatchAsync вернул false", TAG);
        Report(onStatus, "Не удалось подключиться к матчу");
        co_return false;
    }

    Report(onStatus, "Переход в рейд...");
    EnterScene(RAID_SCENE, location, match.nakama_match_id);
    co_return true;
}

// Each attempt waits before it asks, so the first check comes 2 seconds after queueing, and 60
// attempts make 120 seconds of waiting, request time not counted. A failed request or a reply
// without data uses up its attempt and polling goes on, so a brief network fault does not end the
// wait.
Engine::Async::Task<std::optional<MatchmakingStatus>> RaidLauncher::PollMatchmakingStatusAsync(
    StatusCallback onStatus) {
    for (int attempt = 0; attempt < MAX_POLL_ATTEMPTS; ++attempt) {
        co_await Utils::AsyncDelay::Seconds(POLL_INTERVAL_SECONDS);
        const MetaserverResponse response = co_await metaserverService->GetAsync("/matchmaking/status");
        if (!response.Success) {
            continue;
        }
        auto wrapper = ParseReply<MatchmakingStatusWrapper>(response);
        if (!wrapper.data) {
            continue;
        }
        if (wrapper.data->status == "ready") {
            // The explicit move is needed because data is a member, which co_return would
            // otherwise copy.
            co_return std::move(wrapper.data);
        }
        if (wrapper.data->status == "not_queued") {
            Logger::Info("Очередь отменена", TAG);
            Report(onStatus, "Очередь отменена");
            co_return std::nullopt;
        }
        // The shown time is worked out from the attempt number, not measured: attempt 0 gives 2
        // and attempt 59 gives 120. The factor 2 stands for POLL_INTERVAL_SECONDS and has to
        // change with it. A status with another name shows nothing and is polled again.
        if (wrapper.data->status == "queued") {
            Report(onStatus, "В очереди... (" + std::to_string(attempt * 2 + 2) + "с)");
        }
    }
    // The ticket is withdrawn before giving up, so that the metaserver does not go on matching a
    // player who stopped waiting. The reply is ignored because the launch fails either way.
    Logger::Warning("Таймаут очереди (2 мин)", TAG);
    (void)co_await metaserverService->PostAsync("/matchmaking/cancel");
    Report(onStatus, "Таймаут очереди");
    co_return std::nullopt;
}

}  // namespace Services
