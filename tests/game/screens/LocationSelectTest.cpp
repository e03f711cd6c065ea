/*
 * Plays the raid location screen against scripted server replies, from loading its lists to
 * loading a map in the field. Requests go out one after another, so a test answers them in order:
 * locations, loadouts, queue, status polls, accept. Ready brings the screen to its loaded state,
 * Queue enters the queue and NextPoll lets the next status request go out. The matchmaking fake
 * records joins and decides their outcome, while the map loader fake lets a test report progress,
 * finish or throw.
 */
#include "engine/scene/GameObject.h"
#include "engine/ui/DropdownField.h"
#include "engine/ui/Label.h"
#include "game/core/Logging/Logger.h"
#include "game/screens/LoadingScreen/LoadingScreenController.h"
#include "game/screens/Raid/LocationSelectController.h"
#include "tests/game/screens/ScreenFixture.h"
#include "tests/support/FakeMapLoaderService.h"
#include "tests/support/FakeMatchmakingService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ScreensTest {
namespace {

using Ui::Raid::LocationSelectController;

// The two entries differ on purpose: the first is available with a description and no level limit,
// the second is unavailable with an empty description and a minimum level of 5. Together they
// cover the optional lines of a card.
const char* LOCATIONS = R"({"data":[
    {"id":1,"name":"Берёзовая роща","slug":"birch_grove","description":"Светлый лес","min_level":0,
     "max_players":4,"is_available":true},
    {"id":2,"name":"Шахта","slug":"abandoned_mine","description":"","min_level":5,"max_players":8,
     "is_available":false}]})";
const char* THREE_LOADOUTS =
    R"({"data":[{"id":11,"name":"Лёгкий"},{"id":12,"name":"Штурм"},{"id":13,"name":"Снайпер"}]})";

class LocationSelect : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // The logger is a global instance, so TearDown has to clear it again or the next test
        // would inherit this one's.
        Logging::Logger::SetInstance(log);
        harness.Project().BindInstance<Interfaces::IMatchmakingService>(matchmaking);
        harness.Project().BindInstance<Interfaces::IMapLoaderService>(maps);
        harness.Scenes().RegisterScene("Lobby", [](Engine::Scene::Scene&) {});
        harness.Scenes().RegisterScene("MainMenu", [](Engine::Scene::Scene&) {});
        harness.Scenes().RegisterScene("Field", [](Engine::Scene::Scene& scene) {
            scene.CreateGameObject("Field");  // the scene's built-in map
        });
        // Starting in a named scene lets tests tell "stayed on the screen" from "went to the field
        // or the menu".
        ASSERT_TRUE(harness.LoadScene("Lobby"));
    }

    void TearDown() override {
        Logging::Logger::SetInstance(nullptr);
        ScreenFixture::TearDown();
    }

    // The screen bound and its lists loaded from the replies given.
    LocationSelectController& Ready(const char* loadouts = THREE_LOADOUTS) {
        auto& screen = MakeScreen<LocationSelectController>("LocationSelect");
        harness.Step(2);
        EXPECT_EQ(metaserver->Paths("GET"), std::vector<std::string>{"/locations"});
        // Answering the locations makes the screen ask for the loadouts, so the second Answer
        // belongs to that request. The two cannot be swapped.
        metaserver->Answer(200, LOCATIONS);
        metaserver->Answer(200, loadouts);
        return screen;
    }

    std::vector<std::shared_ptr<Engine::Ui::VisualElement>> Cards() {
        return driver.Find("location-list")->Query<Engine::Ui::VisualElement>({}, "location-card");
    }

    // Cards share a class, so they are clicked by position, 10 pixels in from the top left corner.
    // A missing card makes at() throw instead of reading past the end.
    void ClickCard(std::size_t index) {
        const auto bounds = Cards().at(index)->WorldBound();
        driver.ClickAt(bounds.x + 10.0f, bounds.y + 10.0f);
    }

    // Queues for the first location and answers the queue request with success.
    void Queue(LocationSelectController& screen) {
        ClickCard(0);
        // A failed ASSERT leaves only this helper; the calling test carries on, so its later
        // failures may be consequences of this one.
        ASSERT_TRUE(screen.SelectedLocation().has_value());
        ASSERT_TRUE(driver.Click("btn-raid")) << driver.LastError();
        ASSERT_EQ(metaserver->calls.back().path, "/matchmaking/queue");
        metaserver->Answer(200, R"({"data":{"status":"queued"}})");
    }

    // Lets one poll interval pass; the poll's status request is then in flight.
    void NextPoll() { harness.Step(1, 2.0); }

    int PostsTo(const std::string& endpoint) {
        return static_cast<int>(metaserver->CountOf("POST", endpoint));
    }
    // Matches whole lines in the form "source|message", so a partial text is not found.
    bool Logged(const std::string& line) const {
        return std::find(log->lines.begin(), log->lines.end(), line) != log->lines.end();
    }

    std::shared_ptr<RecordingLogger> log = std::make_shared<RecordingLogger>();
    std::shared_ptr<TestSupport::FakeMatchmakingService> matchmaking =
        std::make_shared<TestSupport::FakeMatchmakingService>();
    std::shared_ptr<TestSupport::FakeMapLoaderService> maps =
        std::make_shared<TestSupport::FakeMapLoaderService>();
};

TEST_F(LocationSelect, ListsTheLocationsAndLoadouts) {
    auto& screen = Ready();
    EXPECT_EQ(metaserver->Paths("GET"), (std::vector<std::string>{"/locations", "/loadouts"}));
    EXPECT_EQ(driver.Text("status"), "");

    const auto cards = Cards();
    ASSERT_EQ(cards.size(), 2u);
    // Gathers a card's label texts in query order, so a superfluous or missing line shows up in
    // the comparison.
    auto texts = [](const std::shared_ptr<Engine::Ui::VisualElement>& card) {
        std::vector<std::string> all;
        for (const auto& label : card->Query<Engine::Ui::Label>()) {
            all.push_back(label->Text());
        }
        return all;
    };
    EXPECT_EQ(texts(cards[0]), (std::vector<std::string>{"Берёзовая роща", "Светлый лес", "До 4 игроков"}));
    // The empty description produces no label here, just as the minimum level of 0 produces no
    // "Ур." line on the first card.
    EXPECT_EQ(texts(cards[1]), (std::vector<std::string>{"Шахта", "Ур. 5+", "До 8 игроков"}));
    EXPECT_FALSE(cards[0]->ClassListContains("unavailable"));
    EXPECT_TRUE(cards[1]->ClassListContains("unavailable"));

    // The unavailable card is clicked first, while nothing is selected, so an unwanted selection
    // could not hide behind an earlier one.
    ClickCard(1);
    EXPECT_FALSE(screen.SelectedLocation().has_value()) << "an unavailable location cannot be chosen";
    ClickCard(0);
    ASSERT_TRUE(screen.SelectedLocation().has_value());
    EXPECT_EQ(screen.SelectedLocation()->slug, "birch_grove");
    EXPECT_TRUE(cards[0]->ClassListContains("selected"));

    const auto dropdown = driver.Find<Engine::Ui::DropdownField>("loadout-dropdown");
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->Choices(), (std::vector<std::string>{"Лёгкий", "Штурм", "Снайпер"}));
    EXPECT_EQ(dropdown->Index(), 0);
}

TEST_F(LocationSelect, TheQueueBodyCarriesTheChosenLoadoutOrNone) {
    auto& withLoadouts = Ready();
    // Index 1 is the second loadout, whose id is 12; the request must carry the id and not the
    // position.
    driver.Find<Engine::Ui::DropdownField>("loadout-dropdown")->SetIndex(1);
    Queue(withLoadouts);
    EXPECT_EQ(metaserver->calls.back().body->dump(), R"({"location_slug":"birch_grove","loadout_id":12})");
}

// The dropdown then shows a single placeholder entry. Choosing it must leave loadout_id out of the
// request altogether, not send an empty value.
TEST_F(LocationSelect, WithoutLoadoutsTheQueueBodyHasTheLocationAlone) {
    auto& screen = Ready(R"({"data":[]})");
    EXPECT_EQ(driver.Find<Engine::Ui::DropdownField>("loadout-dropdown")->Choices(),
              std::vector<std::string>{"Без снаряжения"});
    Queue(screen);
    EXPECT_EQ(metaserver->calls.back().body->dump(), R"({"location_slug":"birch_grove"})");
}

// The missing choice is caught before anything is sent, so the screen stays idle and the player
// can pick a location and try again.
TEST_F(LocationSelect, RaidWithoutALocationAsksForOne) {
    auto& screen = Ready();
    ASSERT_TRUE(driver.Click("btn-raid")) << driver.LastError();
    EXPECT_EQ(driver.Text("status"), "Выберите локацию");
    EXPECT_FALSE(screen.IsProcessing());
    EXPECT_TRUE(metaserver->Paths("POST").empty());
}

TEST_F(LocationSelect, ASecondClickWhileQueueingSendsNothingMore) {
    auto& screen = Ready();
    ClickCard(0);
    ASSERT_TRUE(driver.Click("btn-raid")) << driver.LastError();
    EXPECT_FALSE(driver.IsEnabled("btn-raid")) << "nothing to cancel until the queue answers";
    // The result is deliberately not asserted: the button is disabled, and what matters is that
    // the number of POST requests stays at one.
    driver.Click("btn-raid");
    EXPECT_EQ(metaserver->Paths("POST").size(), 1u);
    // A success reply without any data is enough to enter the queue; the button then turns into
    // the cancel button.
    metaserver->Answer(200, "{}");
    EXPECT_TRUE(driver.IsEnabled("btn-raid"));
    EXPECT_EQ(driver.Text("btn-raid"), "Отмена");
    EXPECT_TRUE(screen.IsProcessing());
}

TEST_F(LocationSelect, PollsShowTheWaitAndTheRaidButtonCancels) {
    auto& screen = Ready();
    Queue(screen);
    EXPECT_EQ(driver.Text("status"), "В очереди... Ожидание игроков");
    // Each answered poll adds its interval of 2 seconds to the displayed wait, so three polls give
    // 3 * 2 = 6.
    for (int poll = 0; poll < 3; ++poll) {
        NextPoll();
        ASSERT_EQ(metaserver->Paths("GET").back(), "/matchmaking/status");
        metaserver->Answer(200, R"({"data":{"status":"queued"}})");
    }
    EXPECT_EQ(driver.Text("status"), "В очереди... (6с)");

    // The poll is waiting out its interval while the player cancels.
    ASSERT_TRUE(driver.Click("btn-raid")) << driver.LastError();
    EXPECT_EQ(driver.Text("status"), "Отмена...");
    metaserver->Answer(200, "{}");  // the cancel's reply
    EXPECT_EQ(PostsTo("/matchmaking/cancel"), 1);
    EXPECT_FALSE(screen.IsProcessing());
    EXPECT_EQ(driver.Text("status"), "");
    EXPECT_EQ(driver.Text("btn-raid"), "В рейд!");
    const auto gets = metaserver->Paths("GET").size();
    // Three more intervals pass; an unchanged number of GET requests proves that the polling loop
    // ended with the cancel.
    harness.Step(3, 2.0);
    EXPECT_EQ(metaserver->Paths("GET").size(), gets) << "no poll after the cancel";
}

TEST_F(LocationSelect, TwoMinutesInTheQueueTimeOutWithTheCancelSent) {
    auto& screen = Ready();
    Queue(screen);
    // Every poll is answered "queued", so the attempt ends by reaching MAX_POLLS and not through a
    // server decision.
    for (int poll = 0; poll < LocationSelectController::MAX_POLLS; ++poll) {
        NextPoll();
        metaserver->Answer(200, R"({"data":{"status":"queued"}})");
    }
    EXPECT_TRUE(Logged("LocationSelect|Таймаут очереди (2 мин)"));
    // Giving up also tells the server, so the player is not left in its queue. The screen is
    // checked for its idle state after that request has been answered.
    ASSERT_EQ(PostsTo("/matchmaking/cancel"), 1);
    metaserver->Answer(200, "{}");
    EXPECT_EQ(driver.Text("status"), "Таймаут. Попробуйте ещё раз");
    EXPECT_EQ(driver.Text("btn-raid"), "В рейд!");
    EXPECT_FALSE(screen.IsProcessing());
}

// "ready" leads straight to the accept request without another click. The empty token means the
// join carries no metadata even though a session id is present. The fake loader offers no map for
// this location, so the field keeps its built-in one.
TEST_F(LocationSelect, ReadyAcceptsJoinsWithoutMetadataAndFallsBackToTheBuiltInMap) {
    auto& screen = Ready();
    int started = 0;
    screen.OnRaidStarted += [&started] { ++started; };
    Queue(screen);
    NextPoll();
    metaserver->Answer(200, R"({"data":{"status":"ready"}})");
    EXPECT_EQ(driver.Text("status"), "Матч найден! Подключаемся...");
    ASSERT_EQ(metaserver->calls.back().path, "/matchmaking/accept");
    metaserver->Answer(200, R"({"data":{"nakama_match_id":"m-1","session_id":"s-1","session_token":""}})");

    ASSERT_EQ(matchmaking->joins.size(), 1u);
    EXPECT_EQ(matchmaking->joins[0].matchId, "m-1");
    EXPECT_FALSE(matchmaking->joins[0].metadata.has_value()) << "no token, no metadata";
    EXPECT_EQ(started, 1);
    harness.Step();
    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), "Field");
    EXPECT_NE(Engine::Scene::GameObject::Find("Field"), nullptr) << "the built-in map stays";
}

TEST_F(LocationSelect, TheLocationsMapLoadsInTheFieldBehindItsLoadingScreen) {
    // The slug has to be listed as available, otherwise the screen would not ask the loader for
    // it.
    maps->available = {"birch_grove"};
    auto& screen = Ready();
    Queue(screen);
    NextPoll();
    metaserver->Answer(200, R"({"data":{"status":"ready"}})");
    metaserver->Answer(200, R"({"data":{"nakama_match_id":"m-1","session_id":"s-1","session_token":"t"}})");
    ASSERT_TRUE(matchmaking->joins[0].metadata.has_value());
    EXPECT_EQ(*matchmaking->joins[0].metadata,
              (std::map<std::string, std::string>{{"session_id", "s-1"}, {"session_token", "t"}}));

    // The load starts some frames after the join, once the field scene has become active.
    ASSERT_TRUE(harness.RunUntil([this] { return !maps->loads.empty(); }, 10));
    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), "Field");
    auto* loadingObject = Engine::Scene::GameObject::Find("LoadingScreen");
    ASSERT_NE(loadingObject, nullptr) << "the loading screen outlives the scene change";
    maps->Progress(0.5f);
    // Half of the map load reads 45 percent, so the loader's progress is scaled before it reaches
    // the bar.
    EXPECT_EQ(driver.Text("loading-percent"), "45%");

    // The fake loads nothing itself, so the test makes the object that stands for the finished map
    // and hands it over.
    auto& root = Engine::Scene::GameObject::Create("birch_grove");
    maps->Finish(&root);
    harness.Step(3);
    EXPECT_EQ(Engine::Scene::GameObject::Find("Field"), nullptr) << "the built-in map is put away";
    EXPECT_EQ(Engine::Scene::GameObject::Find("LoadingScreen"), nullptr);
}

TEST_F(LocationSelect, AMapLoadThatThrowsStillTakesTheLoadingScreenDown) {
    maps->available = {"birch_grove"};
    auto& screen = Ready();
    Queue(screen);
    NextPoll();
    metaserver->Answer(200, R"({"data":{"status":"ready"}})");
    // A match id alone is enough to join; the session fields may be missing.
    metaserver->Answer(200, R"({"data":{"nakama_match_id":"m-1"}})");
    ASSERT_TRUE(harness.RunUntil([this] { return !maps->loads.empty(); }, 10));
    // The exception must end in a log line, with the loading screen removed and the built-in map
    // kept; otherwise the player would be stuck behind the screen.
    maps->Throw("bundle is corrupt");
    harness.Step(2);
    EXPECT_EQ(Engine::Scene::GameObject::Find("LoadingScreen"), nullptr);
    EXPECT_NE(Engine::Scene::GameObject::Find("Field"), nullptr);
    EXPECT_TRUE(std::any_of(log->lines.begin(), log->lines.end(), [](const std::string& line) {
        return line.starts_with("LocationSelect|Не удалось загрузить AB для 'birch_grove'");
    }));
}

// One way for an attempt to end without leaving the screen. When accept is null the poll's reply
// already ends it, and acceptStatus is not used.
struct EndCase {
    const char* name;
    const char* status;  // the poll's reply
    const char* accept;  // the accept reply body (null: not reached)
    int acceptStatus;
    // What the matchmaking fake answers to a join; it matters only when the accept reply brings a
    // match id.
    bool joinResult;
    const char* shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class LocationSelectEnd : public LocationSelect, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LocationSelectEnd, AnAttemptThatEndsOnTheScreenReturnsToIdle) {
    const EndCase& c = GetParam();
    matchmaking->joinResult = c.joinResult;
    auto& screen = Ready();
    Queue(screen);
    NextPoll();
    metaserver->Answer(200, std::string(R"({"data":{"status":")") + c.status + "\"}}");
    if (c.accept != nullptr) {
        // An error text accompanies the reply only from status 300 up, so the 409 case has a
        // reason to show while the 200 cases carry none.
        metaserver->Answer(c.acceptStatus, c.accept,
                           c.acceptStatus >= 300 ? std::optional<std::string>("нет матча") : std::nullopt);
    }
    EXPECT_EQ(driver.Text("status"), c.shown);
    EXPECT_FALSE(screen.IsProcessing());
    EXPECT_EQ(driver.Text("btn-raid"), "В рейд!");
    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), "Lobby");
}

// The cases stop the attempt at successive points: at the poll, at a refused accept, at an accept
// without a match id, and at a failed join.
INSTANTIATE_TEST_SUITE_P(
    Ends, LocationSelectEnd,
    ::testing::Values(EndCase{"NotQueued", "not_queued", nullptr, 0, true, "Вышли из очереди"},
                      EndCase{"AcceptRefused", "ready", "{}", 409, true, "Ошибка accept: нет матча"},
                      EndCase{"NoMatchId", "ready", R"({"data":{"session_id":"s"}})", 200, true,
                              "Нет match_id от сервера"},
                      EndCase{"JoinFailed", "ready", R"({"data":{"nakama_match_id":"m"}})", 200, false,
                              "Не удалось подключиться к матчу"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LocationSelect, FailedOrUnreadableLocationsShowTheErrorAndAskNoLoadouts) {
    MakeScreen<LocationSelectController>("LocationSelect");
    harness.Step(2);
    // The loading text stands until the first reply; the failure then replaces it, and the request
    // for the loadouts is never sent.
    EXPECT_EQ(driver.Text("status"), "Загрузка...");
    metaserver->Answer(500, "", "сервер недоступен");
    EXPECT_EQ(driver.Text("status"), "Ошибка: сервер недоступен");
    EXPECT_EQ(metaserver->Paths("GET"), std::vector<std::string>{"/locations"});
    EXPECT_TRUE(Cards().empty());
}

TEST_F(LocationSelect, AnUnreadableLocationsReplyIsReportedNotLeftLoading) {
    MakeScreen<LocationSelectController>("LocationSelect");
    harness.Step(2);
    // The status is 200, but the name is a number. The failure to read it has to reach the status
    // line, and only the prefix is compared because the detail after it is not fixed.
    metaserver->Answer(200, R"({"data":[{"name":42}]})");
    EXPECT_TRUE(driver.Text("status").starts_with("Ошибка: ")) << driver.Text("status");
    EXPECT_EQ(metaserver->Paths("GET"), std::vector<std::string>{"/locations"});
}

// The back button depends on the state. In the queue it sends a cancel and stays in the lobby;
// pressed again when idle, it leaves for the main menu.
TEST_F(LocationSelect, BackLeavesForTheMainMenuOrCancelsTheQueue) {
    auto& screen = Ready();
    Queue(screen);
    ASSERT_TRUE(driver.Click("btn-back")) << driver.LastError();
    metaserver->Answer(200, "{}");
    EXPECT_EQ(PostsTo("/matchmaking/cancel"), 1);
    EXPECT_FALSE(screen.IsProcessing());
    EXPECT_EQ(driver.Text("btn-raid"), "В рейд!");
    harness.Step();
    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), "Lobby");

    ASSERT_TRUE(driver.Click("btn-back")) << driver.LastError();
    harness.Step();
    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), "MainMenu");
}

}  // namespace
}  // namespace ScreensTest
