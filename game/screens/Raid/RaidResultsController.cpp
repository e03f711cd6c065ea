/*
 * Shows how a raid ended, either from values passed to the three Show methods or from the
 * metaserver's reply for a session. Both routes meet in SetOutcome, which swaps the card's style
 * and texts, and in SetCoins. Bind starts the request only if a session id is already stored, so
 * SetSessionId must come before binding; an id set later triggers no load by itself.
 */
#include "game/screens/Raid/RaidResultsController.h"

#include "engine/async/Task.h"
#include "engine/di/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Label.h"
#include "engine/ui/VisualElement.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/backend/Interfaces/IThemeService.h"
#include "game/backend/Interfaces/Models/RaidResult.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"

#include <exception>
#include <optional>

namespace Ui::Raid {

namespace {

using Engine::Ui::Label;
using Engine::Ui::VisualElement;

}  // namespace

RaidResultsController::RaidResultsController()
    : ScreenController(ScreenDef{TAG, "RaidResults", PanelSettingsRule::Optional, MissingMarkupLine::Short,
                                 BindingTime::OneFrameLater}) {}

// metaserverService may be null after this; LoadResultAsync checks for that and shows the error
// state.
void RaidResultsController::Inject(Engine::Di::Container& container) {
    metaserverService = container.TryResolve<Interfaces::IMetaserverService>();
    themeService = container.TryResolve<Interfaces::IThemeService>();
}

void RaidResultsController::SetSessionId(const std::string& id) {
    sessionId = id;
}

void RaidResultsController::Bind() {
    resultsCard = Find<VisualElement>("results-card");
    resultsBg = Find<VisualElement>("results-bg");
    outcomeEmoji = Find<Label>("results-icon-emoji");
    outcomeText = Find<Label>("results-outcome-text");
    locationLabel = Find<Label>("results-location");
    subtitleLabel = Find<Label>("results-subtitle");
    statTimeValue = Find<Label>("stat-time-value");
    statCoinsValue = Find<Label>("stat-coins-value");
    btnShelter = Find<VisualElement>("btn-shelter");
    btnMenu = Find<VisualElement>("btn-menu");

    SetThemedBackground(resultsBg, themeService.get(), BACKGROUND_KEY);
    // Both handlers capture nothing, so a click does not depend on this controller's state.
    BindClick(btnShelter, [] { Engine::Scene::SceneManager::Instance().LoadScene(SHELTER_SCENE); });
    BindClick(btnMenu, [] { Engine::Scene::SceneManager::Instance().LoadScene(MENU_SCENE); });
    // The load starts after the lookups because its first failure path, a missing client, writes
    // to the labels without waiting for a reply.
    if (!sessionId.empty()) {
        Engine::Async::Forget(LoadResultAsync(), "RaidResults load");
    }
}

void RaidResultsController::ShowEvacuation(const std::string& location, int durationSec, int coins) {
    SetOutcome("evacuation", "✓", "ЭВАКУАЦИЯ", location, "Вы успешно эвакуировались из зоны");
    SetStats(durationSec, coins);
}

void RaidResultsController::ShowDeath(const std::string& location, int durationSec, int coins) {
    SetOutcome("death", "✕", "ГИБЕЛЬ", location, "Вы погибли. Снаряжение потеряно");
    SetStats(durationSec, coins);
}

void RaidResultsController::ShowMissing(const std::string& location, int durationSec, int coins) {
    SetOutcome("missing", "?", "ПРОПАЛ БЕЗ ВЕСТИ", location, "Связь потеряна. Часть снаряжения утрачена");
    SetStats(durationSec, coins);
}

// suffix completes a class name and must be one of the three in the loop below. A new outcome has
// to be added there too, or its class would stay on the card when the next outcome is set. The
// texts are written even when the card is absent.
void RaidResultsController::SetOutcome(const char* suffix, const char* icon, const char* headline,
                                       const std::string& location, const char* subtitle) {
    if (resultsCard) {
        for (const char* outcome : {"outcome-evacuation", "outcome-death", "outcome-missing"}) {
            resultsCard->RemoveFromClassList(outcome);
        }
        resultsCard->AddToClassList(std::string("outcome-") + suffix);
    }
    SetText(outcomeEmoji, icon);
    SetText(outcomeText, headline);
    SetText(locationLabel, location);
    SetText(subtitleLabel, subtitle);
}

void RaidResultsController::SetStats(int durationSec, int coins) {
    // Minutes are not padded and there is no hours part: 125 seconds gives 2:05, and 3725 gives
    // 62:05.
    SetText(statTimeValue, Utils::Format("{0}:{1:D2}", durationSec / 60, durationSec % 60));
    SetCoins(coins);
}

// Kept apart from SetStats so that RenderResult can write the coins without touching the time.
void RaidResultsController::SetCoins(int coins) {
    SetText(statCoinsValue, Utils::Format("+{0}", coins));
}

// The server's words differ from the style suffixes: "extracted" becomes evacuation and "died"
// becomes death. Any other value, an empty one included, is shown as missing, so a new server
// outcome appears that way until it gets a branch here.
void RaidResultsController::RenderResult(const Models::RaidResult& result) {
    if (result.outcome == "extracted") {
        SetOutcome("evacuation", "✓", "ЭВАКУАЦИЯ", {}, "Вы успешно эвакуировались из зоны");
    } else if (result.outcome == "died") {
        SetOutcome("death", "✕", "ГИБЕЛЬ", {}, "Вы погибли. Снаряжение потеряно");
    } else {
        SetOutcome("missing", "?", "ПРОПАЛ БЕЗ ВЕСТИ", {}, "Связь потеряна. Часть снаряжения утрачена");
    }
    // The reply carries no duration: the time keeps the markup's text.
    SetCoins(result.coins_gained);
    Logging::Logger::Info(Utils::Format("Результат: {0}, Монеты: {1}", result.outcome, result.coins_gained),
                          TAG);
}

// Borrows the missing style under an error headline. The detailed reason goes only to the log, and
// the time and coins keep the text they had.
void RaidResultsController::ShowLoadError(const std::string& error) {
    Logging::Logger::Error("Не удалось загрузить результаты: " + error, TAG);
    SetOutcome("missing", "?", "ОШИБКА", {}, "Не удалось загрузить результаты");
}

Engine::Async::Task<void> RaidResultsController::LoadResultAsync() {
    if (!metaserverService) {
        ShowLoadError("нет клиента метасервера");
        co_return;
    }
    // The path is built before the coroutine suspends, so a SetSessionId call during the wait does
    // not alter this request.
    const Interfaces::MetaserverResponse response =
        co_await metaserverService->GetAsync("/results/" + sessionId);
    if (!response.Success) {
        // A failure without an error text still shows the error state; only the log line lacks its
        // reason.
        ShowLoadError(response.Error.value_or(""));
        co_return;
    }
    // A reply that cannot be read is a failed load, not a result: it must not pass for one.
    std::optional<Models::RaidResult> result;
    try {
        // An absent body becomes an empty string, which the JSON parser rejects by throwing. It
        // therefore ends in the catch below, just like malformed text or fields that do not
        // convert.
        const auto json = nlohmann::json::parse(response.RawJson.value_or(""));
        result = json.get<Models::RaidResultResponse>().data;
    } catch (const std::exception& error) {
        ShowLoadError(error.what());
        co_return;
    }
    // Both failure paths have returned by now, so result is empty only when a readable reply
    // carried no data; the screen then stays as it was.
    if (result) {
        RenderResult(*result);
    }
}

void RaidResultsController::Activate() {
    gameObject().SetActive(true);
}

}  // namespace Ui::Raid
