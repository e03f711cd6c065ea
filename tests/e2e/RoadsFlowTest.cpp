// The older roads into a raid, through the real composition headless against the devserver: the hub's
// location select into the field with the location's map and back out through the raid's results,
// and the shelter's exit zone into the raid scene.
#include "devserver/gameserver/GameServer.h"
#include "devserver/metaserver/Metaserver.h"
#include "engine/core/Console.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/render/Window.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/ui/DropdownField.h"
#include "engine/ui/Label.h"
#include "engine/ui/VisualElement.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/camera/WorldView.h"
#include "game/characters/LocalNPC/NpcTrooper.h"
#include "game/scenes/interfaces/RaidSessionContext.h"
#include "game/shelter/RaidExitZone.h"
#include "game/shelter/RaidZoneManager.h"
#include "tests/e2e/ClientFlow.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using E2eTest::ClientRun;
using Services::RaidSessionContext;

// The devserver as its program runs it: accepts hand out the game server's own matches, a ticket is
// ready after two polls, and the game server reports every raid left to the metaserver.
class RoadsFlow : public E2eTest::ClientFlow {
protected:
    // The base starts its own servers, which are stopped here and replaced. The order matters: the
    // metaserver's options need the game server's port and match ids, so the game server is built
    // and started first, and the client's endpoint options come last because they read both ports.
    void SetUp() override {
        ClientFlow::SetUp();
        metaserver->Stop();
        gameServer->Stop();

        Devserver::GameServerSettings gameSettings;
        gameSettings.configDirectory = std::filesystem::path(SERVED_CONTENT_DIR) / "config";
        gameSettings.logSink = [](std::string_view) {};
        // Runs when a raid is left, not now. It captures the fixture and reads the metaserver
        // member at that moment, so results go to the metaserver created further down, not to the
        // stopped one the member still holds here.
        gameSettings.onRaidLeft = [this](const std::string& raidSessionId, bool connectionLost) {
            metaserver->RecordRaidResult(
                raidSessionId,
                {{"outcome", connectionLost ? "disconnected" : "extracted"}, {"coins_gained", 0}});
        };
        gameServer = std::make_unique<Devserver::GameServer>(gameSettings);
        gameServer->Start();
        Devserver::Meta::MetaserverOptions metaOptions;
        metaOptions.contentDir = SERVED_CONTENT_DIR;
        // The first test waits for the queue text at 2 and then at 4 seconds, so the ticket must
        // not be ready before both have been shown.
        metaOptions.readyAfterPolls = 2;
        metaOptions.gameServerPort = gameServer->Port();
        // The id handed out on accept comes from the running game server, so the client joins a
        // match that exists there. The shelter test compares the joined id with the same call.
        metaOptions.matchIdForLocation = [this](const std::string& slug) {
            return gameServer->MatchIdFor(slug);
        };
        metaserver = std::make_unique<Devserver::Meta::Metaserver>(metaOptions);
        metaserver->Start();
        endpointOptions = {"--metaserver-url=http://127.0.0.1:" + std::to_string(metaserver->Port()),
                           "--nakama-host=127.0.0.1", "--nakama-port=" + std::to_string(gameServer->Port()),
                           "--nakama-scheme=http"};
        // The context is static and outlives a single test. Without the reset, a slug or session
        // id left by an earlier test could satisfy the checks below.
        RaidSessionContext::Reset();
    }

    // A failed ASSERT in here ends only this helper; the calling test goes on to its next step.
    void SignInToTheHub(ClientRun& client) {
        ASSERT_TRUE(client.RunUntil([&] { return client.Shows("btn-guest"); }));
        ASSERT_TRUE(driver.Click("btn-guest"));
        ASSERT_TRUE(client.RunUntil([&] { return client.Shows("hub-root"); }));
        // The condition never holds, so exactly 30 frames run and the false result is ignored. The
        // same idiom serves below wherever a fixed number of frames is needed.
        client.RunUntil([] { return false; }, 30);  // the hub's progress load
    }
    std::string ActiveScene() { return Engine::Scene::SceneManager::Instance().ActiveScene().Name(); }
    // Gives an empty list while the location list does not exist yet, so it can be polled before
    // the screen is built.
    std::vector<std::shared_ptr<Engine::Ui::VisualElement>> Cards() {
        const auto list = driver.Find("location-list");
        return list ? list->Query<Engine::Ui::VisualElement>({}, "location-card")
                    : std::vector<std::shared_ptr<Engine::Ui::VisualElement>>{};
    }
    // The card whose first label reads the name.
    bool ClickCard(const std::string& name) {
        for (const auto& card : Cards()) {
            const auto labels = card->Query<Engine::Ui::Label>();
            if (!labels.empty() && labels.front()->Text() == name) {
                const auto bounds = card->WorldBound();
                // Clicks ten units in from the card's top-left corner: a card at (40, 200) is
                // clicked at (50, 210).
                driver.ClickAt(bounds.x + 10.0f, bounds.y + 10.0f);
                return true;
            }
        }
        return false;
    }
    // Looks through the metaserver's whole request log for an exact method and path; it tells that
    // a request was made, not when or how often.
    bool Requested(const std::string& method, const std::string& path) {
        for (const auto& request : metaserver->Requests()) {
            if (request.method == method && request.path == path) {
                return true;
            }
        }
        return false;
    }

    // The world through the scene's camera with the UI over it, as the game draws a frame.
    void WorldScreenshot(const std::string& name) {
        Engine::Render::Window& window = driver.GetWindow();
        driver.Runtime().Update();
        window.BeginFrame({0.06f, 0.07f, 0.09f, 1.0f});
        // A count of zero means the camera drew nothing; without this check an empty picture would
        // still be saved and pass. The UI is rendered after the world so that it lies on top.
        EXPECT_GT(Ui::Control::DrawWorld(window.GetRenderer()), 0u) << "no world drawn";
        driver.Runtime().Render();
        window.Present();
        EXPECT_TRUE(window.SaveScreenshot(Screenshot(name).string()));
    }

    // The game-server socket's close needs frames to complete: it is closed while the run still has
    // them, rather than by the composition's disposal at the end of the run.
    static void CloseTheSocket(ClientRun& client) {
        // Disposing only begins the close; the socket client turning null marks its end, for which
        // up to 600 frames are run.
        const auto nakama = client.harness->Project().Resolve<Interfaces::INakamaService>();
        nakama->Dispose();
        EXPECT_TRUE(client.RunUntil([&] { return nakama->SocketClient() == nullptr; }, 600));
    }

    Engine::ConsoleCapture console;
};

TEST_F(RoadsFlow, LocationSelectQueuesWithTheLoadoutReachesTheFieldAndLeavesThroughTheRaidsResult) {
    ClientRun client(driver, data, Environment());
    auto& keyboard = Engine::Input::InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
    SignInToTheHub(client);
    ASSERT_TRUE(driver.Click("menu-btn")) << driver.LastError();
    client.RunUntil([] { return false; }, 2);
    ASSERT_TRUE(driver.Click("menu-locations")) << driver.LastError();
    std::shared_ptr<Engine::Ui::DropdownField> dropdown;
    // The scene, its cards and the loadout choices need not appear in the same frame, so all are
    // awaited together. The lambda looks the dropdown up anew on each check and leaves the last
    // one found for the steps below.
    ASSERT_TRUE(client.RunUntil([&] {
        dropdown = driver.Find<Engine::Ui::DropdownField>("loadout-dropdown");
        return ActiveScene() == "LocationSelect" && Cards().size() == 5 && dropdown != nullptr &&
               !dropdown->Choices().empty();
    }));
    EXPECT_EQ(dropdown->Choices(), (std::vector<std::string>{"Разведчик", "Штурмовик"}));
    // The index counts from zero, so 1 picks "Штурмовик", which the queue request must carry as
    // loadout_id 2.
    dropdown->SetIndex(1);
    ASSERT_TRUE(ClickCard("Берёзовая роща"));
    ASSERT_TRUE(driver.Click("btn-raid")) << driver.LastError();

    ASSERT_TRUE(client.RunUntil([&] { return driver.Text("status") == "В очереди... (2с)"; }));
    EXPECT_TRUE(client.RunUntil([&] { return driver.Text("status") == "В очереди... (4с)"; }));
    ASSERT_TRUE(client.RunUntil([&] { return ActiveScene() == "Field"; }));
    // Keeps the body of the last queue request. If none was sent it stays empty, and parsing it
    // throws, which fails the test.
    std::string queueBody;
    for (const auto& request : metaserver->Requests()) {
        if (request.method == "POST" && request.path == "/matchmaking/queue") {
            queueBody = request.body;
        }
    }
    EXPECT_EQ(nlohmann::json::parse(queueBody),
              (nlohmann::json{{"location_slug", "birch_grove"}, {"loadout_id", 2}}));
    // The map alone is not enough: the loading screen must also be gone before the patrol is
    // measured and the picture taken.
    ASSERT_TRUE(client.RunUntil([&] {
        return Engine::Scene::GameObject::Find("Map_birch_grove") != nullptr &&
               Engine::Scene::GameObject::Find("LoadingScreen") == nullptr;
    })) << "the location's map loads behind the field's loading screen";
    EXPECT_EQ(Engine::Scene::GameObject::Find("Field"), nullptr) << "the built-in map is put away";
    EXPECT_EQ(RaidSessionContext::LocationSlug, "birch_grove");
    // Fatal on purpose, since the id is dereferenced later for the results path.
    ASSERT_TRUE(RaidSessionContext::SessionId.has_value());

    const auto troopers = Engine::Scene::Object::FindObjectsOfType<Characters::LocalNPC::NpcTrooper>();
    ASSERT_EQ(troopers.size(), 2u);
    const Engine::Vector2 before = troopers[0]->Position();
    client.RunUntil([] { return false; }, 60);
    // Measures the straight line between start and end, not the path walked: a shift of (0.3, 0.4)
    // gives exactly 0.5 and would not pass.
    EXPECT_GT((troopers[0]->Position() - before).Magnitude(), 0.5f) << "the patrol walks";
    WorldScreenshot("field-with-location-map");

    // Escape leaves the raid. The game server then reports "extracted" with 0 coins to the
    // metaserver, and the results card shows these as "ЭВАКУАЦИЯ" and "+0".
    keyboard.QueueKey(Engine::Input::Key::Escape, true);
    client.RunUntil([] { return false; }, 2);
    keyboard.QueueKey(Engine::Input::Key::Escape, false);
    ASSERT_TRUE(client.RunUntil(
        [&] { return client.Shows("results-card") && driver.Text("results-outcome-text") == "ЭВАКУАЦИЯ"; }));
    EXPECT_EQ(driver.Text("results-icon-emoji"), "✓");
    EXPECT_EQ(driver.Text("stat-coins-value"), "+0");
    EXPECT_TRUE(Requested("GET", "/results/" + *RaidSessionContext::SessionId));
    EXPECT_TRUE(driver.RenderToPng(Screenshot("field-raid-results").string()));
    CloseTheSocket(client);
}

// The shelter's exit to the field: walked to with the keyboard, E queues, and the joined match leads to
// the raid scene with the location's map, named by the session context this road writes.
TEST_F(RoadsFlow, TheShelterExitZoneEntersTheRaidThroughMatchmaking) {
    ClientRun client(driver, data, Environment());
    auto& keyboard = Engine::Input::InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
    SignInToTheHub(client);
    ASSERT_TRUE(driver.Click("btn-start-game")) << driver.LastError();
    ASSERT_TRUE(client.RunUntil([&] { return console.Contains("Убежище готово"); }));
    // The zone belongs to the shelter scene, so this pointer is used only before the raid scene
    // replaces it.
    auto* exit = Engine::Scene::Object::FindObjectOfType<Shelter::RaidExitZone>();
    ASSERT_NE(exit, nullptr) << "the map's exit object became no zone";
    EXPECT_EQ(exit->LocationSlug(), "birch_grove");
    ASSERT_NE(Shelter::RaidZoneManager::Instance(), nullptr);
    EXPECT_EQ(Shelter::RaidZoneManager::Instance()->GetExitZoneByLocationSlug("birch_grove"), exit);

    keyboard.QueueKey(Engine::Input::Key::S, true);
    // The result is kept rather than asserted at once, so that S is released whether or not the
    // zone was reached within 900 frames.
    const bool reached = client.RunUntil([&] { return exit->PlayerInZone(); }, 900);
    keyboard.QueueKey(Engine::Input::Key::S, false);
    ASSERT_TRUE(reached) << "the player never came within reach of the exit; it stands at y = "
                         << Engine::Scene::GameObject::FindWithTag("Player")->transform().Position().y;
    client.RunUntil([] { return false; }, 10);
    keyboard.QueueKey(Engine::Input::Key::E, true);
    client.RunUntil([] { return false; }, 2);
    keyboard.QueueKey(Engine::Input::Key::E, false);

    ASSERT_TRUE(client.RunUntil([&] { return ActiveScene() == "Raid"; }));
    EXPECT_EQ(RaidSessionContext::LocationSlug, "birch_grove");
    EXPECT_EQ(RaidSessionContext::NakamaMatchId, gameServer->MatchIdFor("birch_grove"));
    EXPECT_TRUE(Requested("POST", "/matchmaking/queue"));
    EXPECT_TRUE(Requested("POST", "/matchmaking/accept"));
    // The scene becomes active before its map is sure to be there, hence a second wait. It is not
    // fatal, so the socket is still closed below.
    EXPECT_TRUE(client.RunUntil([&] {
        return Engine::Scene::GameObject::Find("Map_birch_grove") != nullptr;
    })) << "the raid scene loads the map the context names";
    CloseTheSocket(client);
}

}  // namespace
