// ShelterBootLoader: the raid entry through the metaserver's matchmaking.
#include "engine/scene/SceneManager.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/backend/Interfaces/Models/AcceptMatchResponse.h"
#include "game/backend/Interfaces/Models/GameLocationType.h"
#include "game/backend/Interfaces/Models/MatchmakingStatus.h"
#include "game/backend/Interfaces/Models/ModelJson.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/AsyncDelay.h"
#include "game/core/Utils/Format.h"
#include "game/maps/interfaces/IMapLoaderService.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/scenes/SceneBootLoaders/ShelterBootLoader.h"
#include "game/scenes/interfaces/RaidSessionContext.h"
#include "game/screens/interfaces/IInventoryScreen.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <map>
#include <utility>

namespace SceneBootLoaders {

using Interfaces::MetaserverResponse;
using Logging::Logger;

namespace {

// Turns the body of a metaserver reply into a model. A reply without a body is parsed as an empty
// string, and nothing thrown by the parse is caught here: during a raid entry it ends in the catch
// of EnterRaidAsync.
template <typename T>
T ParseReply(const MetaserverResponse& response) {
    return Models::ModelJson::Parse<T>(response.RawJson.value_or(std::string()));
}

}  // namespace

// The synchronous half of the raid entry: it runs the checks that need no waiting and then starts
// EnterRaidAsync. Every return after the busy flag is set and before the coroutine starts has to
// clear the flag again, or later calls would be ignored.
void ShelterBootLoader::EnterRaid(std::string locationSlug) {
    if (locationSlug.empty()) {
        Logger::Error("EnterRaid: пустой locationSlug", TAG);
        return;
    }
    // A second call is dropped rather than queued: assigning raidEntry again would replace the
    // handle of the entry that is still running.
    if (isProcessingRaid) {
        Logger::Warning("EnterRaid вызван повторно во время обработки, игнорируем", TAG);
        return;
    }
    // Set before the coroutine first suspends, so a trigger that fires again while a request is
    // pending meets the check above.
    isProcessingRaid = true;
    Logger::Info("Вход в рейд: " + locationSlug, TAG);
    // The modal is a complete alternative to the matchmaking, not a step of it, so the entry
    // counts as finished once the modal has been requested.
    if (!useMatchmaking || !matchmakingService || !metaserverService) {
        Logger::Warning("Матчмейкинг отключен или сервисы недоступны, показываем модалку выбора", TAG);
        ShowRaidModal();
        isProcessingRaid = false;
        return;
    }
    // Joining a match with no scene to play it in would strand the player in the shelter.
    if (!Engine::Scene::SceneManager::Instance().HasScene(RAID_SCENE)) {
        Logger::Error(std::string("Сцена '") + RAID_SCENE + "' не зарегистрирована", TAG);
        isProcessingRaid = false;
        return;
    }
    raidEntry = EnterRaidAsync(std::move(locationSlug));
    Engine::Async::Forget(raidEntry, "ShelterBootLoader raid entry");
}

// Runs the steps strictly in order, each needing the result of the one before. JoinQueueAsync,
// PollMatchmakingStatusAsync and AcceptMatchAsync log their own failures, so an empty or false
// result only clears the busy flag here. After a requested scene load the flag stays set, which
// keeps further entries out while this scene is being replaced.
Engine::Async::Task<void> ShelterBootLoader::EnterRaidAsync(std::string locationSlug) {
    std::string failure;
    bool accepted = false;
    try {
        // Saved before queueing, while the player and the shelter objects are still in the scene.
        // A save refused because nothing was restored does not stop the entry, but an exception
        // does, before the player is queued.
        co_await SaveShelterStateAsync();
        const bool queued = co_await JoinQueueAsync(locationSlug);
        if (!queued) {
            isProcessingRaid = false;
            co_return;
        }
        const std::optional<Models::MatchmakingStatus> ready = co_await PollMatchmakingStatusAsync();
        if (!ready) {
            isProcessingRaid = false;
            co_return;
        }
        const std::optional<Models::AcceptMatchResponse> match = co_await AcceptMatchAsync();
        if (!match) {
            isProcessingRaid = false;
            co_return;
        }
        // From here on a refused join or an exception no longer just ends the entry: it reaches
        // the withdrawal below the catch block.
        accepted = true;
        std::map<std::string, std::string> metadata;
        // Empty values are left out of the metadata, so the match sees a missing key instead of an
        // empty string.
        if (!match->session_token.empty()) {
            metadata["session_token"] = match->session_token;
        }
        if (!match->session_id.empty()) {
            metadata["session_id"] = match->session_id;
        }
        Logger::Info("Подключаемся к матчу: " + match->nakama_match_id, TAG);
        // The local shared pointer keeps the service alive while the coroutine is suspended in the
        // join. The metaserver steps below do the same.
        const std::shared_ptr<Interfaces::IMatchmakingService> matchmaking = matchmakingService;
        const bool joined = co_await matchmaking->JoinMatchAsync(match->nakama_match_id, std::move(metadata));
        if (!joined) {
            Logger::Error("Не удалось присоединиться к WebSocket матчу", TAG);
        } else {
            if (auto* inventory = inventoryController.Get()) {
                inventory->Deactivate();
            }
            LoadRaidScene(locationSlug, *match);
            co_return;
        }
    } catch (const std::exception& error) {
        // The handler only records the error, because C++ does not allow co_await inside a catch
        // block; the withdrawal has to wait until after it.
        failure = error.what();
        Logger::Error("Ошибка при входе в рейд: " + failure, TAG);
    }
    // The accepted match was not joined: the metaserver must not keep the player matched for it.
    if (accepted) {
        co_await WithdrawFromMatchmakingAsync();
    }
    isProcessingRaid = false;
}

// Takes the slug by value so that the coroutine owns it across the suspension. True means that the
// metaserver accepted the request, not that a match exists.
Engine::Async::Task<bool> ShelterBootLoader::JoinQueueAsync(std::string locationSlug) {
    const std::shared_ptr<Interfaces::IMetaserverService> metaserver = metaserverService;
    nlohmann::ordered_json body;
    body["location_slug"] = locationSlug;
    const MetaserverResponse response = co_await metaserver->PostAsync("/matchmaking/queue", std::move(body));
    if (response.Success) {
        Logger::Debug("Встали в очередь матчмейкинга", TAG);
        co_return true;
    }
    Logger::Error("Не удалось встать в очередь: " + response.Error.value_or(std::string()), TAG);
    co_return false;
}

// Returns the status once it is "ready", and nothing when the queue entry is gone or the polls run
// out. The waits add up to 60 * 2 s = 120 s; the time the requests take comes on top.
Engine::Async::Task<std::optional<Models::MatchmakingStatus>>
ShelterBootLoader::PollMatchmakingStatusAsync() {
    const std::shared_ptr<Interfaces::IMetaserverService> metaserver = metaserverService;
    for (int poll = 0; poll < MAX_POLLS; ++poll) {
        co_await Utils::AsyncDelay::Seconds(POLL_INTERVAL_SECONDS);
        const MetaserverResponse response = co_await metaserver->GetAsync("/matchmaking/status");
        // A failed or empty reply uses up one poll but does not end the wait, so a short network
        // failure does not cost the player the place in the queue.
        if (!response.Success || !response.RawJson || response.RawJson->empty()) {
            continue;
        }
        auto wrapper = ParseReply<Models::MatchmakingStatusWrapper>(response);
        if (!wrapper.data) {
            continue;
        }
        if (wrapper.data->status == "ready") {
            Logger::Info("Матч найден", TAG);
            co_return std::move(wrapper.data);
        }
        // The player is no longer queued, so unlike the timeout below this exit sends no cancel
        // request.
        if (wrapper.data->status == "not_queued") {
            Logger::Warning("Очередь была отменена", TAG);
            co_return std::nullopt;
        }
        if (wrapper.data->status == "queued") {
            // Counts the waits only: poll 0 logs 2 and poll 59 logs 120. The factor 2 repeats
            // POLL_INTERVAL_SECONDS as a whole number and must change with it.
            Logger::Debug(Utils::Format("В очереди... ({0}с)", poll * 2 + 2), TAG);
        }
    }
    // Giving up locally does not take the player out of the queue, hence the cancel request. Its
    // reply is ignored, as the entry ends either way.
    Logger::Warning("Таймаут очереди матчмейкинга (2 мин)", TAG);
    (void)co_await metaserver->PostAsync("/matchmaking/cancel");
    co_return std::nullopt;
}

Engine::Async::Task<std::optional<Models::AcceptMatchResponse>> ShelterBootLoader::AcceptMatchAsync() {
    const std::shared_ptr<Interfaces::IMetaserverService> metaserver = metaserverService;
    const MetaserverResponse response = co_await metaserver->PostAsync("/matchmaking/accept");
    if (!response.Success) {
        Logger::Error("accept провалился: " + response.Error.value_or(std::string()), TAG);
        co_return std::nullopt;
    }
    auto wrapper = ParseReply<Models::AcceptMatchWrapper>(response);
    // A successful reply is still refused without a match id, since JoinMatchAsync has nothing to
    // join without one.
    if (!wrapper.data || wrapper.data->nakama_match_id.empty()) {
        Logger::Error("accept не вернул nakama_match_id", TAG);
        co_return std::nullopt;
    }
    co_return std::move(wrapper.data);
}

// A refused cancel is only logged, so the caller still goes on to clear the busy flag.
Engine::Async::Task<void> ShelterBootLoader::WithdrawFromMatchmakingAsync() {
    const std::shared_ptr<Interfaces::IMetaserverService> metaserver = metaserverService;
    const MetaserverResponse response = co_await metaserver->PostAsync("/matchmaking/cancel");
    if (!response.Success) {
        Logger::Warning("Не удалось отменить матчмейкинг: " + response.Error.value_or(std::string()), TAG);
    }
}

// The raid scene's boot loads the map named by the session context (behind its loading screen), so the
// context is written here and nothing of this scene runs on after the change.
void ShelterBootLoader::LoadRaidScene(const std::string& locationSlug,
                                      const Models::AcceptMatchResponse& match) {
    // Availability only decides which line is logged; the context and the scene load below are the
    // same in both cases.
    if (!mapLoaderService || !mapLoaderService->IsMapAvailable(locationSlug)) {
        Logger::Debug("AB не доступен для '" + locationSlug + "', грузим встроенную Raid", TAG);
    } else {
        Logger::Info("Переход в рейд с картой '" + locationSlug + "'", TAG);
    }
    // Clears what an earlier entry left behind. SessionId depends on it: it is written only when
    // the match has one, so the previous raid's id would otherwise survive.
    Services::RaidSessionContext::Reset();
    Services::RaidSessionContext::LocationSlug = locationSlug;
    Services::RaidSessionContext::LocationType = std::string(Models::GameLocationType::Raid);
    Services::RaidSessionContext::NakamaMatchId = match.nakama_match_id;
    if (!match.session_id.empty()) {
        Services::RaidSessionContext::SessionId = match.session_id;
    }
    Engine::Scene::SceneManager::Instance().LoadScene(RAID_SCENE);
}

// The state subscription stands for both handlers in the guard, so a repeated call adds nothing.
// The handlers capture this and must be removed through UnsubscribeMatchmaking before the
// component goes away.
void ShelterBootLoader::SubscribeMatchmaking() {
    if (!matchmakingService || stateChangedSubscription) {
        return;
    }
    stateChangedSubscription = matchmakingService->AddOnStateChanged(
        [this](Interfaces::MatchmakingState state) { OnMatchmakingStateChanged(state); });
    matchLeftSubscription =
        matchmakingService->AddOnMatchLeft([this](const std::string& matchId) { OnMatchLeft(matchId); });
}

void ShelterBootLoader::UnsubscribeMatchmaking() {
    if (!matchmakingService) {
        return;
    }
    // The test is whether an id is held, not its value, so zero would count as an id too.
    // Resetting it makes a second call harmless and lets SubscribeMatchmaking register again.
    if (stateChangedSubscription) {
        matchmakingService->RemoveOnStateChanged(*stateChangedSubscription);
        stateChangedSubscription.reset();
    }
    if (matchLeftSubscription) {
        matchmakingService->RemoveOnMatchLeft(*matchLeftSubscription);
        matchLeftSubscription.reset();
    }
}

void ShelterBootLoader::OnMatchmakingStateChanged(Interfaces::MatchmakingState state) {
    if (state == Interfaces::MatchmakingState::Error) {
        Logger::Warning("Матчмейкинг сообщил об ошибке — отменяем вход в рейд", TAG);
        isProcessingRaid = false;
    }
}

// Only frees the busy flag, so that the next EnterRaid is accepted; no scene is loaded here.
void ShelterBootLoader::OnMatchLeft(const std::string& matchId) {
    Logger::Info("Матч покинут: " + matchId + " — возврат в убежище", TAG);
    isProcessingRaid = false;
}

}  // namespace SceneBootLoaders
