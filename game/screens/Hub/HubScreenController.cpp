/*
 * Drives the hub screen: Bind looks up the elements, sets the background, hooks the clicks, adds
 * the news cards and starts an asynchronous refresh of the start button. That refresh loads the
 * player's progress if it isn't held yet and picks the captions from it. OnStartGame asks the
 * service again instead of relying on the captions, so a click before the refresh ends is judged
 * by the state at that moment. Elements missing from the markup are mostly tolerated by null
 * checks at the point of use. The popup's state lives in isMenuOpen and is mirrored to a style
 * class.
 */
#include "game/screens/Hub/HubScreenController.h"

#include "engine/di/Container.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/VisualElement.h"
#include "game/backend/Interfaces/IMetaserverService.h"
#include "game/backend/Interfaces/IPlayerProgressService.h"
#include "game/backend/Interfaces/IThemeService.h"
#include "game/core/Data/PlayerProgress.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/screens/Overlays/IProfileOverlay.h"
#include "game/screens/Overlays/ISettingsOverlay.h"

#include <array>
#include <exception>

namespace Ui::Hub {

namespace {

// Holds bare pointers, which suits string literals because they live as long as the program.
struct NewsItem {
    const char* title;
    const char* description;
    const char* date;
};

// Shown in this order. The dates are ready display text, so nothing sorts by them or works them
// out.
constexpr std::array<NewsItem, 3> NEWS = {{
    {"Обновление 0.4.2", "Баланс оружия, фикс матчмейкинга", "Сегодня"},
    {"Новая локация: Шахта", "Опасная шахта с редкими ресурсами", "Вчера"},
    {"x2 награды на выходных", "Двойные XP и монеты", "5 апр"},
}};

// The held document of the progress service.
std::shared_ptr<const Data::PlayerProgress> HeldProgress(const Interfaces::IPlayerProgressService& service) {
    return service.PlayerProgress();
}

}  // namespace

HubScreenController::HubScreenController()
    : ScreenController(ScreenDef{TAG, "HubScreen", PanelSettingsRule::Required, MissingMarkupLine::Long,
                                 BindingTime::AtOnce}) {}

void HubScreenController::Inject(Engine::Di::Container& container) {
    metaserverService = container.TryResolve<Interfaces::IMetaserverService>();
    themeService = container.TryResolve<Interfaces::IThemeService>();
    playerProgressService = container.TryResolve<Interfaces::IPlayerProgressService>();
}

// Showing and hiding switch the whole game object, so the base screen's enable and disable
// handling comes into play.
void HubScreenController::Show() {
    gameObject().SetActive(true);
}

void HubScreenController::Hide() {
    gameObject().SetActive(false);
}

// The lookup has to come first, since every later step works on the elements it stores. The
// refresh is last and isn't awaited, so the screen is usable while progress is still loading.
void HubScreenController::Bind() {
    LookUpElements();
    SetThemedBackground(hubBg, themeService.get(), "hub");
    BindEvents();
    AddNewsCards();
    Engine::Async::Forget(RefreshStartButtonAsync(), "HubScreen start button refresh");
}

void HubScreenController::LookUpElements() {
    using Engine::Ui::Button;
    using Engine::Ui::Label;
    using Engine::Ui::VisualElement;
    hubBg = Find<VisualElement>("hub-bg");
    menuBtn = Find<VisualElement>("menu-btn");
    menuPopup = Find<VisualElement>("menu-popup");
    btnStartGame = Find<Button>("btn-start-game");
    startText = Find<Label>("start-text");
    startSubtitle = Find<Label>("start-subtitle");
    coinsText = Find<Label>("coins-text");
    seasonTag = Find<Label>("season-tag");
    seasonTitle = Find<Label>("season-title");
    seasonProgressText = Find<Label>("season-progress-text");
    seasonProgressFill = Find<VisualElement>("season-progress-fill");
    newsList = Find<VisualElement>("news-list");
    menuProfile = Find<VisualElement>("menu-profile");
    menuSettings = Find<VisualElement>("menu-settings");
    menuLocations = Find<VisualElement>("menu-locations");
    menuLogout = Find<VisualElement>("menu-logout");
}

void HubScreenController::BindEvents() {
    BindClick(menuBtn, [this] { ToggleMenu(); });
    if (const auto& documentRoot = Root()) {
        // Listens on the root to catch clicks that land on no control of the menu. Clicks on the
        // menu button can arrive here as well, which is why OnOutsideClick looks at the target.
        documentRoot->RegisterCallback<Engine::Ui::ClickEvent>(
            [this](Engine::Ui::ClickEvent& event) { OnOutsideClick(event.target); });
    }
    BindClick(btnStartGame, [this] { OnStartGame(); });
    BindClick(menuProfile, [this] { OnMenuProfile(); });
    BindClick(menuSettings, [this] { OnMenuSettings(); });
    BindClick(menuLocations, [this] { OnMenuLocations(); });
    BindClick(menuLogout, [this] { Engine::Async::Forget(OnMenuLogout(), "HubScreen logout"); });
}

void HubScreenController::AddNewsCards() {
    if (!newsList) {
        return;
    }
    for (const NewsItem& item : NEWS) {
        auto card = Engine::Ui::Make<Engine::Ui::VisualElement>();
        card->AddToClassList("hub-news-card");
        auto header = Engine::Ui::Make<Engine::Ui::VisualElement>();
        header->AddToClassList("hub-news-header");
        header->Add(MakeLabel(item.title, "hub-news-card-title"));
        header->Add(MakeLabel(item.date, "hub-news-date"));
        card->Add(header);
        card->Add(MakeLabel(item.description, "hub-news-desc"));
        card->Add(MakeLabel("Читать →", "hub-news-link"));
        newsList->Add(card);
    }
}

// The flag changes even without a popup element; the class follows it, present when closed and
// absent when open.
void HubScreenController::ToggleMenu() {
    isMenuOpen = !isMenuOpen;
    if (menuPopup) {
        menuPopup->EnableInClassList(HIDDEN_CLASS, !isMenuOpen);
    }
}

// Sets the closed state outright instead of toggling, so calling it on a closed menu changes
// nothing.
void HubScreenController::CloseMenu() {
    isMenuOpen = false;
    if (menuPopup) {
        menuPopup->AddToClassList(HIDDEN_CLASS);
    }
}

void HubScreenController::OnOutsideClick(const Engine::Ui::VisualElement* target) {
    if (!isMenuOpen || target == nullptr) {
        return;
    }
    // Contains also covers nested elements, such as a label within a menu entry. The menu button
    // is exempt because its own handler toggles the popup: closing here too could undo that
    // click's opening.
    const bool insidePopup = menuPopup && menuPopup->Contains(target);
    const bool onMenuButton = menuBtn && menuBtn->Contains(target);
    if (!insidePopup && !onMenuButton) {
        CloseMenu();
    }
}

bool HubScreenController::IsFreshProgress(const Data::PlayerProgress* progress) {
    if (progress == nullptr) {
        return true;
    }
    // Every condition must hold, so a single trace of play is enough to keep the document: level 1
    // with 0 coins but one placed shelter object is not fresh.
    return progress->Level() <= 1 && progress->Experience() <= 0 && progress->Coins() <= 0 &&
           progress->Inventory().empty() && progress->ShelterObjects().empty() &&
           progress->UnlockedItems().empty() && progress->ShelterLevel() <= 1;
}

// Loads progress only if the service doesn't hold it yet, then chooses between load failure, new
// game and continue. Without a progress service the captions stay as they are.
Engine::Async::Task<void> HubScreenController::RefreshStartButtonAsync() {
    if (!playerProgressService) {
        co_return;
    }
    std::string failure;
    try {
        if (!playerProgressService->IsProgressLoaded()) {
            co_await playerProgressService->LoadProgressAsync();
        }
        // Read after the await, so it is the document the load left in place. Holding the shared
        // pointer keeps it alive while the captions are built.
        const std::shared_ptr<const Data::PlayerProgress> progress = HeldProgress(*playerProgressService);
        if (!playerProgressService->IsProgressLoaded()) {
            // The held document does not reflect storage: a returning player must not be told that a
            // new game starts.
            ShowLoadFailure();
        } else if (IsFreshProgress(progress.get())) {
            SetStartCaptions("НАЧАТЬ ИГРУ", "Перейти в убежище");
        } else {
            // progress is not null here, because IsFreshProgress counts a null document as fresh
            // and takes the branch above.
            SetStartCaptions("ПРОДОЛЖИТЬ",
                             Utils::Format("Уровень {0} · Монет {1}", progress->Level(), progress->Coins()));
        }
    } catch (const std::exception& exception) {
        failure = exception.what();
    }
    // A load that throws ends in the same captions as one that returns without loaded progress;
    // only the throwing case is logged here.
    if (!failure.empty()) {
        Logging::Logger::Warning("Не удалось обновить кнопку старта: " + failure, TAG);
        ShowLoadFailure();
    }
}

void HubScreenController::SetStartCaptions(const std::string& text, const std::string& subtitle) {
    if (startText) {
        startText->SetText(text);
    }
    if (startSubtitle) {
        startSubtitle->SetText(subtitle);
    }
}

void HubScreenController::ShowLoadFailure() {
    SetStartCaptions(LOAD_FAILED_TEXT, LOAD_FAILED_SUBTITLE);
}

void HubScreenController::OnStartGame() {
    // All three conditions guard the reset. If progress isn't loaded, the stored document may hold
    // earnings this screen can't see, so the player enters the shelter without anything being
    // overwritten.
    if (playerProgressService && playerProgressService->IsProgressLoaded() &&
        IsFreshProgress(HeldProgress(*playerProgressService).get())) {
        Logging::Logger::Info("Сохранений нет, начинаем новую игру", TAG);
        playerProgressService->ResetProgress();
        // The save is started but not awaited, so the scene change below doesn't wait for storage.
        Engine::Async::Forget(playerProgressService->SaveProgressAsync(), "HubScreen new game save");
    }
    Logging::Logger::Info("Переход в убежище...", TAG);
    Engine::Scene::SceneManager::Instance().LoadScene(SHELTER_SCENE);
}

void HubScreenController::OnMenuProfile() {
    CloseMenu();
    if (auto* overlay = Engine::Scene::Object::FindObjectOfType<IProfileOverlay>(true)) {
        overlay->Show();
    } else {
        Logging::Logger::Warning("ProfileOverlayController не найден на сцене", TAG);
    }
}

void HubScreenController::OnMenuSettings() {
    CloseMenu();
    if (auto* overlay = Engine::Scene::Object::FindObjectOfType<ISettingsOverlay>(true)) {
        overlay->Show();
    } else {
        Logging::Logger::Warning("SettingsOverlayController не найден на сцене", TAG);
    }
}

void HubScreenController::OnMenuLocations() {
    CloseMenu();
    Engine::Scene::SceneManager::Instance().LoadScene(LOCATION_SELECT_SCENE);
}

// The scene changes only after the logout has completed. Without a metaserver service there is no
// session to end here and the main menu loads directly.
Engine::Async::Task<void> HubScreenController::OnMenuLogout() {
    CloseMenu();
    Logging::Logger::Info("Выход из аккаунта...", TAG);
    if (metaserverService) {
        co_await metaserverService->LogoutAsync();
    }
    Engine::Scene::SceneManager::Instance().LoadScene(MAIN_MENU_SCENE);
}

void HubScreenController::SetSeason(const std::string& tag, const std::string& title, int currentDay,
                                    int totalDays) {
    if (seasonTag) {
        seasonTag->SetText(tag);
    }
    if (seasonTitle) {
        seasonTitle->SetText(title);
    }
    if (seasonProgressText) {
        seasonProgressText->SetText(Utils::Format("День {0} из {1}", currentDay, totalDays));
    }
    if (seasonProgressFill) {
        // Both counts are cast before dividing, as integer division would give 0 for any
        // unfinished season. Day 15 of 60 gives 0.25 and a width of 25 percent; a total of zero or
        // less gives an empty bar.
        const float percent =
            totalDays > 0 ? static_cast<float>(currentDay) / static_cast<float>(totalDays) * 100.0f : 0.0f;
        seasonProgressFill->Style().width = Engine::Ui::Length::Percent(percent);
    }
}

void HubScreenController::SetCoins(std::int32_t amount) {
    if (!coinsText) {
        return;
    }
    // 999 is shown as "999", 1000 as "1k" and 1540 as "1.5k". Negative amounts fall in this branch
    // too, so -5000 stays "-5000".
    if (amount < 1000) {
        coinsText->SetText(std::to_string(amount));
    } else {
        coinsText->SetText(Utils::Format("{0:0.#}k", static_cast<double>(amount) / 1000.0));
    }
}

}  // namespace Ui::Hub
