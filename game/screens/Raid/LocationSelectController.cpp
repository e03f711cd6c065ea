/*
 * Takes the player from picking a location to standing in the raid scene. Bind starts the load of
 * locations and loadouts; the raid button then posts to the queue, PollAsync asks for the status
 * until a match is ready, and AcceptAndJoinAsync accepts it, joins it and stores the raid's data
 * for the next scenes. The map is then either the built-in one or one fetched behind a loading
 * screen that survives the scene change. The flag isProcessing spans an attempt: it turns the raid
 * and back buttons into cancel buttons, and clearing it stops the polling.
 */
#include "game/screens/Raid/LocationSelectController.h"

#include "engine/async/Waits.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/DropdownField.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/VisualElement.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/backend/Interfaces/Models/AcceptMatchResponse.h"
#include "game/backend/Interfaces/Models/MatchmakingStatus.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/AsyncDelay.h"
#include "game/core/Utils/Format.h"
#include "game/maps/interfaces/IMapLoaderService.h"
#include "game/match/interfaces/IMatchmakingService.h"
#include "game/scenes/interfaces/RaidSessionContext.h"
#include "game/screens/LoadingScreen/LoadingScreenController.h"

#include <exception>
#include <map>

namespace Ui::Raid {

namespace {

using Engine::Ui::Label;
using Engine::Ui::VisualElement;
using Logging::Logger;

constexpr const char* RAID_TEXT = "В рейд!";
constexpr const char* CANCEL_TEXT = "Отмена";

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// The map load after the change to "Field". It lives on the loading screen's object, which is kept
// across the scene change, so the load goes on after the location screen's scene has gone; it ends
// by destroying that object, whatever happens.
class FieldMapTransition final : public Engine::Scene::Component {
public:
    // Both fields are set before the task starts, because RunAsync reads them. The object must
    // already carry its loading screen component, which RunAsync looks up first.
    void Begin(std::string locationSlug, std::shared_ptr<Interfaces::IMapLoaderService> loader) {
        slug = std::move(locationSlug);
        mapLoader = std::move(loader);
        Engine::Async::Forget(RunAsync(), "LocationSelect map transition");
    }

private:
    Engine::Async::Task<void> RunAsync() {
        auto* loading = gameObject().GetComponent<Ui::LoadingScreen::LoadingScreenController>();
        co_await Engine::Async::NextFrame();
        loading->SetStatus("Загрузка сцены...");
        loading->SetProgress(0.0f);
        Engine::Scene::SceneManager::Instance().LoadScene(LocationSelectController::FIELD_SCENE);
        // The map work begins a frame after the scene change was asked for, so that the search for
        // the built-in map further down looks in the new scene.
        co_await Engine::Async::NextFrame();
        loading->SetProgress(0.1f);
        loading->SetStatus("Скачивание карты...");

        Engine::Scene::Ref<Engine::Scene::GameObject> map;
        std::string failure;
        try {
            // The download fills the middle of the bar: its own 0 to 1 is mapped to 0.1 to 0.8, so
            // half a download shows 0.45. The steps after it set 0.85 and 1.0, which keeps the bar
            // from moving backwards.
            map = co_await mapLoader->LoadMapAsync(
                slug, [loading](float progress) { loading->SetProgress(0.1f + 0.7f * progress); });
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (!map) {
            // A load that failed, or threw, leaves the built-in map; the loading screen must not stay.
            Engine::Scene::Object::Destroy(gameObject());
            Logger::Warning("Не удалось загрузить AB для '" + slug + "', используем встроенную карту" +
                                (failure.empty() ? std::string() : ": " + failure),
                            LocationSelectController::TAG);
            co_return;
        }
        loading->SetStatus("Подготовка карты...");
        loading->SetProgress(0.85f);
        // The same name serves for the scene and for the built-in map's object inside it. That
        // object is switched off only once the fetched map exists, so a failed load leaves a map
        // to play on.
        if (auto* builtIn = Engine::Scene::GameObject::Find(LocationSelectController::FIELD_SCENE)) {
            builtIn->SetActive(false);
        }
        co_await Engine::Async::NextFrame();
        loading->SetStatus("Готово");
        loading->SetProgress(1.0f);
        // Leaves the full bar and its text up for a frame before the loading screen is destroyed.
        co_await Engine::Async::NextFrame();
        Engine::Scene::Object::Destroy(gameObject());
        Logger::Info("Карта '" + slug + "' загружена", LocationSelectController::TAG);
    }

    std::string slug;
    std::shared_ptr<Interfaces::IMapLoaderService> mapLoader;
};

}  // namespace

LocationSelectController::LocationSelectController()
    : ScreenController(ScreenDef{TAG, "LocationSelect", PanelSettingsRule::Optional, MissingMarkupLine::Short,
                                 BindingTime::OneFrameLater}) {}

// Any of the three may stay null. Without the metaserver the load and the queue end with an error
// text, without matchmaking the join does, and without the map loader the built-in map is used.
void LocationSelectController::Inject(Engine::Di::Container& container) {
    metaserverService = container.TryResolve<Interfaces::IMetaserverService>();
    matchmakingService = container.TryResolve<Interfaces::IMatchmakingService>();
    mapLoaderService = container.TryResolve<Interfaces::IMapLoaderService>();
}

void LocationSelectController::SetStatus(const std::string& text) {
    if (statusLabel) {
        statusLabel->SetText(text);
    }
}

void LocationSelectController::Bind() {
    locationList = Find<Engine::Ui::ScrollView>("location-list");
    loadoutDropdown = Find<Engine::Ui::DropdownField>("loadout-dropdown");
    btnRaid = Find<Engine::Ui::Button>("btn-raid");
    btnBack = Find<Engine::Ui::Button>("btn-back");
    statusLabel = Find<Label>("status");
    for (const char* required : {"location-list", "loadout-dropdown", "btn-raid", "btn-back", "status"}) {
        if (!Find(required)) {
            ReportMissing(required);
        }
    }
    // The one button both starts and cancels an attempt; OnRaidClicked tells the two apart by
    // isProcessing.
    BindClick(btnRaid, [this] { Engine::Async::Forget(OnRaidClicked(), "LocationSelect raid button"); });
    BindClick(btnBack, [this] { OnBackClicked(); });
    // Started last, since the load writes its status and its results into the elements found
    // above.
    Engine::Async::Forget(LoadDataAsync(), "LocationSelect data load");
}

// The two requests run one after the other and differ in weight: without locations the load stops
// with an error on screen, while a failed loadout request is just logged, because a raid can be
// started without a loadout.
Engine::Async::Task<void> LocationSelectController::LoadDataAsync() {
    SetStatus("Загрузка...");
    if (!metaserverService) {
        SetStatus("Ошибка: нет клиента метасервера");
        co_return;
    }
    const Interfaces::MetaserverResponse locationsReply = co_await metaserverService->GetAsync("/locations");
    const std::string raw = locationsReply.RawJson.value_or("");
    // At most the first 200 bytes of the reply are logged, which keeps a long list out of the log;
    // a shorter reply is taken whole.
    Logger::Debug(
        Utils::Format("Locations response: success={0}, status={1}, raw={2}",
                      TrueFalse(locationsReply.Success), locationsReply.StatusCode, raw.substr(0, 200)),
        TAG);
    if (!locationsReply.Success) {
        SetStatus("Ошибка: " + locationsReply.Error.value_or(""));
        co_return;
    }
    // A reply that cannot be read ends the load with its reason shown, as a failed request does.
    std::string failure;
    try {
        locations = Models::ModelJson::Parse<Models::LocationListResponse>(raw).data;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty()) {
        SetStatus("Ошибка: " + failure);
        co_return;
    }
    Logger::Debug(Utils::Format("Parsed {0} locations", locations ? static_cast<int>(locations->size()) : 0),
                  TAG);
    // Drawn before the loadouts are asked for, so the player can already choose a location while
    // the second request is under way.
    RenderLocations();

    const Interfaces::MetaserverResponse loadoutsReply = co_await metaserverService->GetAsync("/loadouts");
    Logger::Debug(Utils::Format("Loadouts response: success={0}, status={1}",
                                TrueFalse(loadoutsReply.Success), loadoutsReply.StatusCode),
                  TAG);
    // On failure the dropdown is left untouched and loadouts keeps its earlier value; if that is
    // empty, the queue request goes out without a loadout id.
    if (loadoutsReply.Success) {
        try {
            loadouts =
                Models::ModelJson::Parse<Models::LoadoutListResponse>(loadoutsReply.RawJson.value_or(""))
                    .data;
            Logger::Debug(
                Utils::Format("Parsed {0} loadouts", loadouts ? static_cast<int>(loadouts->size()) : 0), TAG);
            RenderLoadouts();
        } catch (const std::exception& error) {
            Logger::Warning(std::string("Loadouts reply unreadable: ") + error.what(), TAG);
        }
    }
    SetStatus("");
}

void LocationSelectController::RenderLocations() {
    if (!locationList) {
        return;
    }
    // The list is emptied before the test for data, so a reply without locations leaves an empty
    // list and not the old cards.
    locationList->Clear();
    if (!locations) {
        return;
    }
    for (const Models::GameLocationInfo& location : *locations) {
        auto card = Engine::Ui::Make<VisualElement>();
        card->AddToClassList("location-card");
        const bool available = location.is_available;
        // An unavailable location is still listed, but it gets no click handler below and so
        // cannot become the selected one.
        if (!available) {
            card->AddToClassList("unavailable");
        }
        auto info = Engine::Ui::Make<VisualElement>();
        info->AddToClassList("location-info");
        info->Add(MakeLabel(location.name, "location-name"));
        if (!location.description.empty()) {
            info->Add(MakeLabel(location.description, "location-desc"));
        }
        auto meta = Engine::Ui::Make<VisualElement>();
        meta->AddToClassList("location-meta");
        // A minimum of 0 means no limit to show, so the badge is left out; 5 gives "Ур. 5+".
        if (location.min_level > 0) {
            meta->Add(MakeLabel(Utils::Format("Ур. {0}+", location.min_level), "location-badge"));
        }
        meta->Add(MakeLabel(Utils::Format("До {0} игроков", location.max_players), "location-badge"));
        info->Add(meta);
        card->Add(info);
        if (available) {
            // The handler is stored with the card, so a shared pointer to the card inside it would
            // form a cycle and the card would never be freed. The location is captured by value,
            // because the vector it comes from may be replaced before the click.
            std::weak_ptr<VisualElement> weakCard = card;
            BindClick(card, [this, location, weakCard] {
                if (auto clicked = weakCard.lock()) {
                    SelectLocation(location, clicked);
                }
            });
        }
        locationList->Add(card);
    }
}

// Keeps one card marked at a time: the mark is taken off all cards first, the clicked one
// included, and then set again, so the order of the two steps matters. The location is stored as a
// copy, independent of the list.
void LocationSelectController::SelectLocation(const Models::GameLocationInfo& location,
                                              const std::shared_ptr<VisualElement>& card) {
    if (locationList) {
        for (const auto& other : locationList->Query<VisualElement>({}, "location-card")) {
            other->RemoveFromClassList("selected");
        }
    }
    card->AddToClassList("selected");
    selectedLocation = location;
    Logger::Debug("Выбрана локация: " + location.name + " (" + location.slug + ")", TAG);
}

// The choices stand in the order of loadouts, so the dropdown's index can be used directly as an
// index into that vector; sorting or filtering here would send the wrong id.
void LocationSelectController::RenderLoadouts() {
    if (!loadoutDropdown) {
        return;
    }
    std::vector<std::string> choices;
    if (loadouts) {
        for (const Models::LoadoutInfo& loadout : *loadouts) {
            choices.push_back(loadout.name);
        }
    }
    // The placeholder entry also sits at index 0, but loadouts is empty or missing then, and
    // OnRaidClicked checks that before it uses the index.
    if (choices.empty()) {
        choices.push_back("Без снаряжения");
    }
    loadoutDropdown->SetChoices(std::move(choices));
    loadoutDropdown->SetIndex(0);
}

void LocationSelectController::SetRaidButtonText(const std::string& text) {
    if (btnRaid) {
        btnRaid->SetText(text);
    }
}

// Undoes everything an attempt changes on the button and the flag. The status text is left alone,
// so the reason for the end stays readable.
void LocationSelectController::EndAttempt() {
    isProcessing = false;
    SetRaidButtonText(RAID_TEXT);
    if (btnRaid) {
        btnRaid->SetEnabled(true);
    }
}

Engine::Async::Task<void> LocationSelectController::OnRaidClicked() {
    if (isProcessing) {
        co_await CancelAndResetAsync();
        co_return;
    }
    if (!selectedLocation) {
        SetStatus("Выберите локацию");
        co_return;
    }
    // Set before the first wait and kept through the polling, whose loop runs for as long as it is
    // true.
    isProcessing = true;
    SetStatus("Встаём в очередь...");
    // Until the queue answers there is nothing to cancel: a second click then would leave a ticket
    // behind on the server, so the button waits for the reply.
    if (btnRaid) {
        btnRaid->SetEnabled(false);
    }
    std::string failure;
    bool queued = false;
    try {
        nlohmann::ordered_json body = {{"location_slug", selectedLocation->slug}};
        // Without a dropdown the index is -1 and no loadout id is sent. With two loadouts 0 and 1
        // pass the test, while -1 and 2 leave the id out.
        const int index = loadoutDropdown ? loadoutDropdown->Index() : -1;
        if (loadouts && !loadouts->empty() && index >= 0 && index < static_cast<int>(loadouts->size())) {
            body["loadout_id"] = (*loadouts)[static_cast<std::size_t>(index)].id;
        }
        if (!metaserverService) {
            // Thrown into the handler below on purpose, so a missing service ends up in the same
            // error path as a failed request.
            throw std::runtime_error("нет клиента метасервера");
        }
        const Interfaces::MetaserverResponse reply =
            co_await metaserverService->PostAsync("/matchmaking/queue", std::move(body));
        if (reply.Success) {
            queued = true;
        } else {
            failure = reply.Error.value_or("");
        }
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (queued) {
        SetRaidButtonText(CANCEL_TEXT);
        if (btnRaid) {
            btnRaid->SetEnabled(true);
        }
        SetStatus("В очереди... Ожидание игроков");
        // Polling runs as its own task, so the click's task can end here while the queue goes on.
        Engine::Async::Forget(PollAsync(), "LocationSelect queue poll");
        co_return;
    }
    SetStatus("Ошибка: " + failure);
    EndAttempt();
}

// Started after a successful queue request, which proves metaserverService is set; hence no test
// for null here. It ends on a ready match, on leaving the queue, on a cancel or after MAX_POLLS
// rounds.
Engine::Async::Task<void> LocationSelectController::PollAsync() {
    int count = 0;
    while (isProcessing && count < MAX_POLLS) {
        co_await Utils::AsyncDelay::Seconds(POLL_INTERVAL_SECONDS);
        // Counted before the request, so failed and unreadable answers use up rounds too and a
        // server that stays silent cannot keep the loop going for ever.
        ++count;
        // A cancel may have come during the delay. Testing again stops the loop without another
        // request.
        if (!isProcessing) {
            break;
        }
        const Interfaces::MetaserverResponse reply =
            co_await metaserverService->GetAsync("/matchmaking/status");
        if (!reply.Success) {
            continue;
        }
        std::optional<Models::MatchmakingStatus> status;
        try {
            status =
                Models::ModelJson::Parse<Models::MatchmakingStatusWrapper>(reply.RawJson.value_or("")).data;
        } catch (const std::exception&) {
            // An unreadable status is no answer: the next poll asks again.
        }
        if (!status) {
            continue;
        }
        if (status->status == "ready") {
            SetStatus("Матч найден! Подключаемся...");
            co_await AcceptAndJoinAsync();
            co_return;
        }
        // The server no longer has the player in the queue although nobody cancelled here, so the
        // button goes back to its starting state.
        if (status->status == "not_queued") {
            SetStatus("Вышли из очереди");
            EndAttempt();
            co_return;
        }
        if (status->status == "queued") {
            // Shows the waiting time as rounds times two, so the third round reads 6. The factor
            // is written out here, apart from POLL_INTERVAL_SECONDS, and the two have to be
            // changed together.
            SetStatus(Utils::Format("В очереди... ({0}с)", count * 2));
        }
    }
    // Leaving the loop with fewer rounds means that isProcessing was cleared; whoever cleared it
    // also takes care of the texts. The timeout below is for a queue that used up all its rounds.
    if (count < MAX_POLLS) {
        co_return;
    }
    Logger::Warning("Таймаут очереди (2 мин)", TAG);
    co_await CancelAsync();
    // Has to follow CancelAsync, which ends by clearing the status and would wipe this text.
    SetStatus("Таймаут. Попробуйте ещё раз");
    SetRaidButtonText(RAID_TEXT);
}

// Collects the outcome in joined and status and acts on it after the try block. Each way to fail
// sets its own text and then shares the ending that resets the button.
Engine::Async::Task<void> LocationSelectController::AcceptAndJoinAsync() {
    std::string failure;
    std::string status;
    bool joined = false;
    try {
        const Interfaces::MetaserverResponse reply =
            co_await metaserverService->PostAsync("/matchmaking/accept", std::nullopt);
        if (!reply.Success) {
            status = "Ошибка accept: " + reply.Error.value_or("");
        } else {
            const auto accept =
                Models::ModelJson::Parse<Models::AcceptMatchWrapper>(reply.RawJson.value_or("")).data;
            if (!accept || accept->nakama_match_id.empty()) {
                status = "Нет match_id от сервера";
            } else {
                std::optional<std::map<std::string, std::string>> metadata;
                // Token and session id travel together as join metadata. Without a token the
                // optional stays empty and the join is made without metadata.
                if (!accept->session_token.empty()) {
                    metadata = std::map<std::string, std::string>{{"session_token", accept->session_token},
                                                                  {"session_id", accept->session_id}};
                }
                Logger::Info("Подключаемся к матчу: " + accept->nakama_match_id, TAG);
                if (!matchmakingService) {
                    throw std::runtime_error("нет сервиса матчей");
                }
                joined = co_await matchmakingService->JoinMatchAsync(accept->nakama_match_id, metadata);
                if (!joined) {
                    status = "Не удалось подключиться к матчу";
                } else {
                    // Done once the join has succeeded, so a failed attempt leaves the stored raid
                    // as it was, and before the scene change, because the next scenes read it.
                    RememberRaid(*accept);
                }
            }
        }
    } catch (const std::exception& error) {
        failure = error.what();
        status = "Ошибка: " + failure;
    }
    // Outside the try block, so an exception from a subscriber or from the transition is not shown
    // as a failed join.
    if (joined) {
        if (OnRaidStarted.HasSubscribers()) {
            OnRaidStarted.Invoke();
        }
        LoadMapAndTransition();
        co_return;
    }
    SetStatus(status);
    EndAttempt();
}

// The flag is cleared after the server's reply, whose content is not looked at, and that stops the
// poll loop at its next test. The button's text is left to the callers.
Engine::Async::Task<void> LocationSelectController::CancelAsync() {
    SetStatus("Отмена...");
    if (metaserverService) {
        co_await metaserverService->PostAsync("/matchmaking/cancel", std::nullopt);
    }
    isProcessing = false;
    SetStatus("");
    Logger::Debug("Очередь отменена", TAG);
}

Engine::Async::Task<void> LocationSelectController::CancelAndResetAsync() {
    co_await CancelAsync();
    SetRaidButtonText(RAID_TEXT);
}

// The field and the results screen after it find the raid here.
void LocationSelectController::RememberRaid(const Models::AcceptMatchResponse& match) const {
    // Clears the previous raid first, because some fields below are set only under a condition.
    // Without a session id, for example, the old raid's id would otherwise remain.
    Services::RaidSessionContext::Reset();
    if (selectedLocation) {
        Services::RaidSessionContext::LocationSlug = selectedLocation->slug;
        Services::RaidSessionContext::LocationType = selectedLocation->type;
    }
    Services::RaidSessionContext::NakamaMatchId = match.nakama_match_id;
    if (!match.session_id.empty()) {
        Services::RaidSessionContext::SessionId = match.session_id;
    }
}

// While an attempt runs, back cancels it and stays on this screen; it takes another press
// afterwards to reach the main menu.
void LocationSelectController::OnBackClicked() {
    if (isProcessing) {
        Engine::Async::Forget(CancelAndResetAsync(), "LocationSelect back cancel");
        return;
    }
    Engine::Scene::SceneManager::Instance().LoadScene(MAIN_MENU_SCENE);
}

void LocationSelectController::LoadMapAndTransition() {
    const std::string slug = selectedLocation ? selectedLocation->slug : std::string();
    // Without a loader, or when it has no map for this slug, the scene is loaded directly and
    // keeps its built-in map, with no loading screen.
    if (!mapLoaderService || !mapLoaderService->IsMapAvailable(slug)) {
        Logger::Debug("AB не доступен для '" + slug + "', загружаем встроенную карту", TAG);
        Engine::Scene::SceneManager::Instance().LoadScene(FIELD_SCENE);
        return;
    }
    Logger::Info("Загружаем карту '" + slug + "' в сцене " + FIELD_SCENE, TAG);
    auto& loadingObject = Engine::Scene::GameObject::Create("LoadingScreen");
    // The order of these steps counts. The loading screen is added before the transition, which
    // fetches it from the same object, and the object is marked to survive scene changes before
    // Begin starts the task that loads the new scene.
    loadingObject.AddComponent<Ui::LoadingScreen::LoadingScreenController>();
    Engine::Scene::Object::DontDestroyOnLoad(loadingObject);
    loadingObject.AddComponent<FieldMapTransition>().Begin(slug, mapLoaderService);
}

}  // namespace Ui::Raid
