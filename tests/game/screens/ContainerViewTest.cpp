/*
 * Feeds match messages to the container view through a fake socket and checks the overlay, rows
 * and buttons that result. Receive raises the socket event, the view queues the work on the
 * main-thread dispatcher, and the next frame carries it out. Contents messages fill the overlay
 * and make their container the current one; update messages then change single items of that
 * container. Ready must come before Receive, since the view has to be subscribed by then.
 */
#include "engine/core/Console.h"
#include "engine/net/NakamaMatch.h"
#include "engine/net/NakamaSocket.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/MainThreadDispatcher.h"
#include "game/screens/Raid/ContainerViewController.h"
#include "tests/game/match/MatchTestFakes.h"
#include "tests/game/screens/ScreenFixture.h"
#include "tests/support/FakeMatchmakingService.h"

#include <gtest/gtest.h>

#include <string>

namespace ScreensTest {
namespace {

using Ui::Raid::ContainerViewController;

class ContainerView : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        Utils::MainThreadDispatcher::Initialize();
        // The socket is created before any view exists, because the view subscribes to its
        // match-state event and the tests raise that same event.
        nakama->CreateSocket();
        harness.Project().BindInstance<Interfaces::INakamaService>(nakama);
        harness.Project().BindInstance<Interfaces::IMatchmakingService>(matchmaking);
    }

    ContainerViewController& Ready() {
        auto& view = MakeScreen<ContainerViewController>("ContainerView");
        // Gives the view frames to finish starting up and subscribe; a message raised earlier
        // could find no listener.
        harness.Step(2);
        return view;
    }

    // A message from the server, raised as the socket raises it, then the frame that drains the queue.
    void Receive(std::int64_t opCode, const std::string& body, bool drain = true) {
        Engine::Net::NakamaMatchState state;
        state.matchId = "m-1";
        state.opCode = opCode;
        state.state.assign(body.begin(), body.end());
        nakama->SocketClient()->OnMatchState().Raise(state);
        // Without the step the message stays queued, which lets a test change the scene between
        // its arrival and its handling.
        if (drain) {
            harness.Step();
        }
    }

    // Collects the labels of all rows into one flat list, so each item adds two entries, such as
    // "bandage" and "x2". The take buttons are not labels and do not appear.
    std::vector<std::string> RowTexts() {
        std::vector<std::string> texts;
        for (const auto& label : driver.Find("container-items")->Query<Engine::Ui::Label>()) {
            texts.push_back(label->Text());
        }
        return texts;
    }

    std::shared_ptr<MatchTests::FakeNakamaService> nakama = std::make_shared<MatchTests::FakeNakamaService>();
    std::shared_ptr<TestSupport::FakeMatchmakingService> matchmaking =
        std::make_shared<TestSupport::FakeMatchmakingService>();
};

// The items differ in taken_by: empty, filled and absent. The contents test expects an enabled
// take button for all three, so it is the later update message that marks an item as taken.
const char* THREE_ITEMS = R"({"container_id":"crate-1","items":[
    {"id":"i1","item_slug":"bandage","quantity":2,"taken_by":""},
    {"id":"i2","item_slug":"ammo_9mm","quantity":30,"taken_by":"someone"},
    {"id":"i3","item_slug":"canned_meat","quantity":1}],"is_locked":false,"required_key":""})";

TEST_F(ContainerView, ContentsListEveryItemWithItsTakeButton) {
    auto& view = Ready();
    EXPECT_FALSE(driver.IsVisible("container-overlay"));
    Receive(ContainerViewController::CONTAINER_CONTENTS, THREE_ITEMS);

    EXPECT_TRUE(driver.IsVisible("container-overlay"));
    EXPECT_EQ(view.CurrentContainerId(), "crate-1") << "contents it did not ask for still make it current";
    EXPECT_EQ(driver.Text("container-title"), "Контейнер");
    EXPECT_EQ(driver.Text("container-status"), "3 предметов");
    EXPECT_EQ(RowTexts(),
              (std::vector<std::string>{"bandage", "x2", "ammo_9mm", "x30", "canned_meat", "x1"}));
    for (const char* button : {"take-i1", "take-i2", "take-i3"}) {
        EXPECT_EQ(driver.Text(button), "Взять") << button;
        EXPECT_TRUE(driver.HasClass(button, "btn-take")) << button;
        EXPECT_TRUE(driver.IsEnabled(button)) << button;
    }
}

TEST_F(ContainerView, LockedAndEmptyContainersSayWhy) {
    Ready();
    // The locked body still lists an item, yet no row for "gold" may appear: the key message takes
    // the place of the whole list, and the status stays empty instead of giving a count.
    Receive(
        ContainerViewController::CONTAINER_CONTENTS,
        R"({"container_id":"safe","items":[{"id":"i1","item_slug":"gold"}],"is_locked":true,"required_key":"key_red"})");
    EXPECT_EQ(driver.Text("container-title"), "Заперто");
    EXPECT_EQ(RowTexts(), std::vector<std::string>{"Нужен ключ: key_red"});
    EXPECT_TRUE(driver.Find("container-items")->Q<Engine::Ui::Label>({}, "locked-message"));
    EXPECT_EQ(driver.Text("container-status"), "");

    // Arrives while the locked container is still shown, so it also checks that the new contents
    // clear the old title and message.
    Receive(ContainerViewController::CONTAINER_CONTENTS,
            R"({"container_id":"box","items":[],"is_locked":false})");
    EXPECT_EQ(driver.Text("container-title"), "Контейнер");
    EXPECT_TRUE(RowTexts().empty());
    EXPECT_EQ(driver.Text("container-status"), "Пусто");
}

TEST_F(ContainerView, AnUpdateMarksTheItemTakenOnlyForTheShownContainer) {
    auto& view = Ready();
    Receive(ContainerViewController::CONTAINER_CONTENTS, THREE_ITEMS);
    // The item id "i1" exists in the shown crate too, so only the container id tells this update
    // apart. Matching by item alone would mark the wrong one.
    Receive(ContainerViewController::CONTAINER_UPDATED,
            R"({"container_id":"crate-2","loot_item_id":"i1","taken_by":"p"})");
    EXPECT_EQ(driver.Text("take-i1"), "Взять");

    Receive(ContainerViewController::CONTAINER_UPDATED,
            R"({"container_id":"crate-1","loot_item_id":"i1","taken_by":"p"})");
    EXPECT_EQ(driver.Text("take-i1"), "Забрано");
    EXPECT_FALSE(driver.IsEnabled("take-i1"));
    EXPECT_TRUE(driver.HasClass("take-i1", "taken"));
    EXPECT_TRUE(driver.IsEnabled("take-i2"));

    // Closed: updates are ignored.
    ASSERT_TRUE(driver.Click("btn-close-container")) << driver.LastError();
    EXPECT_FALSE(view.CurrentContainerId().has_value());
    EXPECT_FALSE(driver.IsVisible("container-overlay"));
    Receive(ContainerViewController::CONTAINER_UPDATED,
            R"({"container_id":"crate-1","loot_item_id":"i2","taken_by":"p"})");
    EXPECT_EQ(driver.Text("take-i2"), "Взять");
}

TEST_F(ContainerView, OtherOpcodesAndUnreadableBodiesLeaveTheViewAlone) {
    Engine::ConsoleCapture console;
    Ready();
    Receive(ContainerViewController::CONTAINER_CONTENTS, THREE_ITEMS);
    // The body is valid and would turn the title to locked if it were read, so an unchanged title
    // shows that the opcode is checked first.
    Receive(2, R"({"container_id":"other","items":[],"is_locked":true,"required_key":"k"})");
    // Here the opcode is right but the id is a number instead of a string. The body must be
    // rejected as a whole and logged, leaving the earlier contents on screen.
    Receive(ContainerViewController::CONTAINER_CONTENTS, R"({"container_id":7})");
    EXPECT_EQ(driver.Text("container-title"), "Контейнер");
    EXPECT_EQ(driver.Text("container-status"), "3 предметов");
    EXPECT_GE(console.Lines().size(), 1u) << "the unreadable body is reported";
}

TEST_F(ContainerView, AMessageQueuedForAViewThatIsGoneIsDropped) {
    auto& view = Ready();
    Receive(ContainerViewController::CONTAINER_CONTENTS, THREE_ITEMS, false);
    // Immediate destruction is needed: the view has to be gone before the next step drains the
    // queue. The test passes by getting through that step without a crash.
    Engine::Scene::Object::DestroyImmediate(view.gameObject());
    harness.Step();  // the queued message runs now, with its view gone: nothing may touch it
    SUCCEED();
}

TEST_F(ContainerView, OutsideAMatchOpeningAsksNothing) {
    auto& view = Ready();
    // Outside a match the request must be dropped before the id is stored, or the view would treat
    // later updates for "crate-1" as its own.
    view.OpenContainer("crate-1");
    EXPECT_FALSE(view.CurrentContainerId().has_value());

    matchmaking->inMatch = true;
    view.OpenContainer("crate-1");
    EXPECT_EQ(view.CurrentContainerId(), "crate-1");
}

TEST_F(ContainerView, ADisabledViewHearsNothing) {
    auto& view = Ready();
    view.gameObject().SetActive(false);
    // Disabling must remove the handler, not just hide the view. If it stayed, enabling again
    // would add a second one and each message would be handled twice; the count of 1 below rules
    // that out.
    EXPECT_EQ(nakama->SocketClient()->OnMatchState().Count(), 0u);
    view.gameObject().SetActive(true);
    harness.Step(2);
    EXPECT_EQ(nakama->SocketClient()->OnMatchState().Count(), 1u) << "one subscription after re-enabling";
}

}  // namespace
}  // namespace ScreensTest
