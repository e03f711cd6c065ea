/*
 * Checks the raid results card, filled either directly through the Show operations or from a reply
 * of the fake metaserver. With a session id the screen sends its request when it binds, so
 * ShowScreen and Reshow set the id while the object is inactive and only then activate it. The
 * test answers the request by hand and reads the card through the driver, where the outcome
 * appears as one of three classes. One recording logger is installed for the whole test, so
 * success, failure and silence can be told apart by its lines.
 */
#include "game/core/Logging/Logger.h"
#include "game/screens/Raid/RaidResultsController.h"
#include "tests/game/screens/ScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace ScreensTest {
namespace {

using Ui::Raid::RaidResultsController;

class RaidResults : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Logging::Logger::SetInstance(log);
        // The two buttons need scenes to go to. Only their names are compared, so the builders are
        // empty.
        harness.Scenes().RegisterScene("Shelter", [](Engine::Scene::Scene&) {});
        harness.Scenes().RegisterScene("MainMenu", [](Engine::Scene::Scene&) {});
    }

    void TearDown() override {
        Logging::Logger::SetInstance(nullptr);
        ScreenFixture::TearDown();
    }

    // The screen on its object, shown and bound (binding waits one frame after the enable).
    RaidResultsController& ShowScreen(const std::string& sessionId = {}) {
        // Made hidden, because an id set after the screen has bound would not be used until the
        // next showing.
        auto& screen = MakeScreen<RaidResultsController>("RaidResults", false);
        screen.SetSessionId(sessionId);
        screen.gameObject().SetActive(true);
        harness.Step(2);
        return screen;
    }

    // Switching the object off and on makes the screen bind again: the card returns to the
    // markup's state and the new id is requested.
    void Reshow(RaidResultsController& screen, const std::string& sessionId) {
        screen.gameObject().SetActive(false);
        screen.SetSessionId(sessionId);
        screen.gameObject().SetActive(true);
        harness.Step(2);
    }

    // The outcome classes the card carries, in their order.
    std::vector<std::string> OutcomeClasses() {
        std::vector<std::string> classes;
        // All three classes are tried instead of stopping at the first match, so comparing with a
        // single name also proves that the class of an earlier outcome was removed.
        for (const char* outcome : {"outcome-evacuation", "outcome-death", "outcome-missing"}) {
            if (driver.HasClass("results-card", outcome)) {
                classes.emplace_back(outcome);
            }
        }
        return classes;
    }

    // Matches a whole line, including the source name before the bar, and not a part of one.
    bool Logged(const std::string& line) const {
        return std::find(log->lines.begin(), log->lines.end(), line) != log->lines.end();
    }

    std::shared_ptr<RecordingLogger> log = std::make_shared<RecordingLogger>();
};

TEST_F(RaidResults, ShowOperationsFillTheCardAndLeaveOneOutcomeClass) {
    auto& screen = ShowScreen();
    // Seconds become minutes and padded seconds: 65 is 1 minute and 5 seconds, shown as "1:05".
    screen.ShowEvacuation("Берёзовая роща", 65, 150);
    EXPECT_EQ(OutcomeClasses(), std::vector<std::string>{"outcome-evacuation"});
    EXPECT_EQ(driver.Text("results-icon-emoji"), "✓");
    EXPECT_EQ(driver.Text("results-outcome-text"), "ЭВАКУАЦИЯ");
    EXPECT_EQ(driver.Text("results-location"), "Берёзовая роща");
    EXPECT_EQ(driver.Text("results-subtitle"), "Вы успешно эвакуировались из зоны");
    EXPECT_EQ(driver.Text("stat-time-value"), "1:05");
    EXPECT_EQ(driver.Text("stat-coins-value"), "+150");

    // Called on the card that still shows the evacuation, so the old class and texts must be
    // replaced. Zero coins keep the plus sign.
    screen.ShowDeath("Тёмный бор", 754, 0);
    EXPECT_EQ(OutcomeClasses(), std::vector<std::string>{"outcome-death"});
    EXPECT_EQ(driver.Text("results-icon-emoji"), "✕");
    EXPECT_EQ(driver.Text("results-outcome-text"), "ГИБЕЛЬ");
    EXPECT_EQ(driver.Text("results-location"), "Тёмный бор");
    EXPECT_EQ(driver.Text("results-subtitle"), "Вы погибли. Снаряжение потеряно");
    EXPECT_EQ(driver.Text("stat-time-value"), "12:34");
    EXPECT_EQ(driver.Text("stat-coins-value"), "+0");

    // Minutes do not roll over into hours: 3600 seconds is shown as "60:00".
    screen.ShowMissing("", 3600, 7);
    EXPECT_EQ(OutcomeClasses(), std::vector<std::string>{"outcome-missing"});
    EXPECT_EQ(driver.Text("results-outcome-text"), "ПРОПАЛ БЕЗ ВЕСТИ");
    EXPECT_EQ(driver.Text("results-subtitle"), "Связь потеряна. Часть снаряжения утрачена");
    EXPECT_EQ(driver.Text("stat-time-value"), "60:00");
}

// One outcome value in the server's reply and the class and headline it must produce.
struct ReplyCase {
    const char* name;
    const char* outcome;  // null: the record has none
    const char* outcomeClass;
    const char* headline;
};

// GoogleTest finds this through the argument's namespace and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class RaidResultsReply : public RaidResults, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(RaidResultsReply, TheLoadedOutcomePicksTheCard) {
    const ReplyCase& c = GetParam();
    ShowScreen("session-7");
    // The request must already be waiting here, since Answer below replies to it.
    ASSERT_EQ(metaserver->Paths("GET"), std::vector<std::string>{"/results/session-7"});
    // Kept for comparison, because the reply built below carries no duration and the time on the
    // card must stay as it was.
    const std::string before = driver.Text("stat-time-value");

    nlohmann::json data = {{"session_id", "session-7"}, {"coins_gained", 150}};
    // For a null outcome the key is left out altogether, so the case tests a missing field and not
    // an empty or null one.
    if (c.outcome != nullptr) {
        data["outcome"] = c.outcome;
    }
    metaserver->Answer(200, nlohmann::json{{"data", data}}.dump());

    EXPECT_EQ(OutcomeClasses(), std::vector<std::string>{c.outcomeClass});
    EXPECT_EQ(driver.Text("results-outcome-text"), c.headline);
    // The reply names no location either, and unlike the time this label is expected to be blank.
    EXPECT_EQ(driver.Text("results-location"), "");
    EXPECT_EQ(driver.Text("stat-coins-value"), "+150");
    EXPECT_EQ(driver.Text("stat-time-value"), before) << "the reply has no duration";
    // A missing outcome is logged as an empty string, which leaves nothing between the colon and
    // the comma.
    EXPECT_TRUE(
        Logged(std::string("RaidResults|Результат: ") + (c.outcome ? c.outcome : "") + ", Монеты: 150"));
}

// Only the exact lower-case values "extracted" and "died" have cards of their own. Any other value
// here, a different capitalisation and a missing field fall to the missing card.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RaidResultsReply,
    ::testing::Values(ReplyCase{"Extracted", "extracted", "outcome-evacuation", "ЭВАКУАЦИЯ"},
                      ReplyCase{"Died", "died", "outcome-death", "ГИБЕЛЬ"},
                      ReplyCase{"SurvivedIsMissing", "survived", "outcome-missing", "ПРОПАЛ БЕЗ ВЕСТИ"},
                      ReplyCase{"CapitalisedIsMissing", "Extracted", "outcome-missing", "ПРОПАЛ БЕЗ ВЕСТИ"},
                      ReplyCase{"NoOutcomeIsMissing", nullptr, "outcome-missing", "ПРОПАЛ БЕЗ ВЕСТИ"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(RaidResults, AFailedOrUnreadableLoadShowsTheErrorCard) {
    auto& screen = ShowScreen("session-7");
    metaserver->Answer(404, R"({"message":"Сессия рейда не найдена"})", "Сессия рейда не найдена");
    // The error card borrows the class of the missing outcome, so the headline and the subtitle
    // are what tell the two apart.
    EXPECT_EQ(OutcomeClasses(), std::vector<std::string>{"outcome-missing"});
    EXPECT_EQ(driver.Text("results-icon-emoji"), "?");
    EXPECT_EQ(driver.Text("results-outcome-text"), "ОШИБКА");
    EXPECT_EQ(driver.Text("results-location"), "");
    EXPECT_EQ(driver.Text("results-subtitle"), "Не удалось загрузить результаты");
    EXPECT_TRUE(Logged("RaidResults|Не удалось загрузить результаты: Сессия рейда не найдена"));

    // A 200 whose body cannot be read is a failure too, never a result.
    log->lines.clear();
    Reshow(screen, "session-8");
    EXPECT_EQ(driver.Text("results-outcome-text"), "РЕЙД ЗАВЕРШЁН") << "the markup's card again";
    // The body is valid JSON, but the outcome is a number where text is expected, so the failure
    // comes from reading the fields and not from the status or the parser.
    metaserver->Answer(200, R"({"data": {"outcome": 5}})");
    EXPECT_EQ(driver.Text("results-outcome-text"), "ОШИБКА");
    // The log was cleared before this load, so the single line means that no result line was
    // written besides the failure.
    EXPECT_EQ(log->lines.size(), 1u);
}

TEST_F(RaidResults, AReplyWithoutDataChangesNothingAndNoIdLoadsNothing) {
    // With the default empty id, binding sends no request and the card keeps the markup's texts.
    auto& screen = ShowScreen();
    EXPECT_TRUE(metaserver->Paths("GET").empty());
    const std::string headline = driver.Text("results-outcome-text");

    // The id set while shown takes effect at the next binding.
    screen.SetSessionId("session-7");
    EXPECT_TRUE(metaserver->Paths("GET").empty());
    Reshow(screen, "session-7");
    EXPECT_EQ(metaserver->Paths("GET"), std::vector<std::string>{"/results/session-7"});
    // An answer without "data" is neither a result nor an error: the headline stays and nothing is
    // logged.
    metaserver->Answer(200, "{}");
    EXPECT_EQ(driver.Text("results-outcome-text"), headline);
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(RaidResults, ButtonsLeaveForTheShelterOrTheMainMenu) {
    ShowScreen();
    ASSERT_TRUE(driver.Click("btn-shelter")) << driver.LastError();
    // The scene change asked for by the click is complete after one frame.
    harness.Step();
    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), "Shelter");

    // A new screen is made for the second button, because the first click has already led to
    // another scene.
    ShowScreen();
    ASSERT_TRUE(driver.Click("btn-menu")) << driver.LastError();
    harness.Step();
    EXPECT_EQ(harness.Scenes().ActiveScene().Name(), "MainMenu");
}

TEST_F(RaidResults, Screenshot) {
    std::filesystem::create_directories(SCREENS_SCREENSHOT_DIR);
    auto& screen = ShowScreen();
    screen.ShowEvacuation("Берёзовая роща", 754, 150);
    const std::string path = std::string(SCREENS_SCREENSHOT_DIR) + "/raid_results.png";
    // Only the rendering itself is checked. The picture is left in the folder for viewing and is
    // not compared with anything.
    ASSERT_TRUE(driver.RenderToPng(path)) << driver.LastError();
}

}  // namespace
}  // namespace ScreensTest
