/*
 * Checks the raid modal, the quest modal and the inventory screen by clicking through them as a
 * user would and reading back their element tree, their events and the game's log. A test makes a
 * screen, feeds it through its setters, then uses the driver to click and to look up elements by
 * name, class or text. The fixture swaps the global logger for a recording one, so a log line can
 * be checked next to the visible result. The last test saves a picture of each of the three
 * overlays.
 */
#include "engine/platform/Image.h"
#include "engine/ui/Label.h"
#include "game/core/Logging/Logger.h"
#include "game/screens/Inventory/InventoryScreenController.h"
#include "game/screens/Quest/QuestModalController.h"
#include "game/screens/Raid/RaidModalController.h"
#include "tests/game/screens/ScreenFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace ScreensTest {
namespace {

using Ui::Inventory::InventoryScreenController;
using Ui::Quest::QuestModalController;
using Ui::Raid::RaidModalController;

// The shelter's overlays on a landscape desktop window, with the game's log recorded.
class ShelterOverlays : public ScreenFixture {
protected:
    // The size goes to the base fixture, so the layout is landscape from the start and the
    // backdrop click near the corner misses the centred card.
    ShelterOverlays() : ScreenFixture(1920, 1080) {}

    void SetUp() override {
        ScreenFixture::SetUp();
        Logging::Logger::SetInstance(log);
    }

    void TearDown() override {
        // The logger is global to the process. Without this reset, tests that run later would go
        // on writing into this fixture's log.
        Logging::Logger::SetInstance(nullptr);
        ScreenFixture::TearDown();
    }

    bool Logged(const std::string& line) const {
        // Matches a whole recorded line, source and message joined by a bar, such as
        // "RaidModal|Карта не выбрана". A part of a line does not count.
        return std::find(log->lines.begin(), log->lines.end(), line) != log->lines.end();
    }

    // The texts of every label below the named element, in tree order.
    std::vector<std::string> LabelTexts(const std::string& name) {
        std::vector<std::string> texts;
        // A missing element gives an empty list, the same as an element without labels, so an
        // expected empty result does not prove that the element exists.
        if (auto element = driver.Find(name)) {
            for (const auto& label : element->Query<Engine::Ui::Label>()) {
                texts.push_back(label->Text());
            }
        }
        return texts;
    }

    std::vector<std::string> ChildNames(const std::string& name) {
        std::vector<std::string> names;
        if (auto element = driver.Find(name)) {
            // Takes direct children and goes no deeper, unlike LabelTexts, so a comparison with a
            // full list also catches extra or misplaced cards.
            for (const auto& child : element->HierarchyChildren()) {
                names.push_back(child->Name());
            }
        }
        return names;
    }

    // A click on the bare backdrop: the screen's corner, well clear of the centred card.
    void ClickBackdrop() { driver.ClickAt(8.0f, 8.0f); }

    std::shared_ptr<RecordingLogger> log = std::make_shared<RecordingLogger>();
};

// ---- Raid modal ----

const std::vector<RaidModalController::RaidMapInfo> SHELTER_MAPS = {
    {"birch_grove", "Берёзовая роща", "easy", "Легко", "1-4", "15 мин", "100-300"},
    {"dark_forest", "Тёмный лес", "medium", "Средне", "2-6", "20 мин", "300-600"},
    {"abandoned_mine", "Заброшенная шахта", "hard", "Сложно", "4-8", "30 мин", "600-1200"},
};

TEST_F(ShelterOverlays, RaidModalBuildsOneCardPerMapInOrderAndSelectsTheFirst) {
    // The false leaves the screen inactive after it is made, so this test opens it with Show and
    // fills it while it is open.
    auto& modal = MakeScreen<RaidModalController>("RaidModal", false);
    modal.Show();
    modal.SetMaps(SHELTER_MAPS);

    EXPECT_EQ(ChildNames("map-list"),
              (std::vector<std::string>{"map-birch_grove", "map-dark_forest", "map-abandoned_mine"}));
    EXPECT_TRUE(driver.HasClass("map-birch_grove", "raid-map-card-selected"));
    EXPECT_FALSE(driver.HasClass("map-dark_forest", "raid-map-card-selected"));
    EXPECT_FALSE(driver.HasClass("map-abandoned_mine", "raid-map-card-selected"));
    // No card has been clicked yet: filling the list is enough to select its first map.
    EXPECT_EQ(modal.SelectedMapSlug(), "birch_grove");

    // The card's parts, in order, with the texts composed as shown.
    const auto card = driver.Find("map-dark_forest");
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->HierarchyChildren().size(), 2u);
    EXPECT_TRUE(card->HierarchyChildren()[0]->ClassListContains("raid-map-preview"));
    const auto& info = card->HierarchyChildren()[1];
    EXPECT_TRUE(info->ClassListContains("raid-map-info"));
    // The labels come out flattened across the card's nesting: name, difficulty, stats, rewards.
    // The stats label joins two fields, so "2-6" and "20 мин" become one text with an icon before
    // each and two spaces between.
    EXPECT_EQ(LabelTexts("map-dark_forest"),
              (std::vector<std::string>{"Тёмный лес", "Средне", "👥 2-6  ⏱ 20 мин", "💰 300-600"}));
    ASSERT_EQ(info->HierarchyChildren().size(), 3u);
    EXPECT_TRUE(info->HierarchyChildren()[0]->ClassListContains("raid-map-name"));
    EXPECT_TRUE(info->HierarchyChildren()[1]->ClassListContains("raid-map-badges"));
    EXPECT_TRUE(info->HierarchyChildren()[2]->ClassListContains("raid-map-rewards"));
    // The difficulty badge comes first in this row and the stats second, which is why index 1 is
    // checked for the stats class.
    const auto& badges = info->HierarchyChildren()[1];
    ASSERT_EQ(badges->HierarchyChildren().size(), 2u);
    EXPECT_TRUE(badges->HierarchyChildren()[1]->ClassListContains("raid-map-stats"));
}

// One row of the difficulty table: the difficulty string given to the modal and the one badge
// class and one text colour class expected from it.
struct DifficultyCase {
    const char* name;
    const char* difficulty;
    const char* badgeClass;
    const char* colorClass;
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages. Without it
// the struct would be shown as raw bytes, which here are pointers.
void PrintTo(const DifficultyCase& c, std::ostream* os) {
    *os << c.name;
}

class RaidModalDifficulty : public ShelterOverlays, public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(RaidModalDifficulty, BadgeAndTextTakeTheDifficultyLook) {
    const DifficultyCase& c = GetParam();
    auto& modal = MakeScreen<RaidModalController>("RaidModal");
    // The slug "m" makes the card's name "map-m". Apart from the difficulty, the fields are
    // filler.
    modal.SetMaps({{"m", "Карта", c.difficulty, "?", "1", "1", "1"}});
    // The name is left empty, so the search goes by class alone within this card.
    const auto badge = driver.Find("map-m")->Q<Engine::Ui::VisualElement>({}, "raid-difficulty-badge");
    ASSERT_NE(badge, nullptr);
    // Tests the presence of the right class and the absence of the other two. For "easy" the
    // expected answers are true, false, false, so a badge wearing two looks at once fails.
    for (const char* look : {"raid-difficulty-easy", "raid-difficulty-medium", "raid-difficulty-hard"}) {
        EXPECT_EQ(badge->ClassListContains(look), std::string(look) == c.badgeClass) << look;
    }
    const auto text = badge->Q<Engine::Ui::Label>({}, "raid-difficulty-text");
    ASSERT_NE(text, nullptr);
    for (const char* colour : {"color-green", "color-gold", "color-red"}) {
        EXPECT_EQ(text->ClassListContains(colour), std::string(colour) == c.colorClass) << colour;
    }
}

// The difficulty is matched by its exact lower-case spelling. "Hard" with a capital and the empty
// string both take the medium look instead of failing. The trailing lambda turns each row's name
// into the test's name, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaidModalDifficulty,
    ::testing::Values(DifficultyCase{"Easy", "easy", "raid-difficulty-easy", "color-green"},
                      DifficultyCase{"Hard", "hard", "raid-difficulty-hard", "color-red"},
                      DifficultyCase{"Medium", "medium", "raid-difficulty-medium", "color-gold"},
                      DifficultyCase{"CapitalHardIsMedium", "Hard", "raid-difficulty-medium", "color-gold"},
                      DifficultyCase{"EmptyIsMedium", "", "raid-difficulty-medium", "color-gold"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ShelterOverlays, RaidModalStartsTheClickedCardsRaidAndCloses) {
    auto& modal = MakeScreen<RaidModalController>("RaidModal");
    modal.SetMaps(SHELTER_MAPS);
    // Keeping the slugs in a list, not a counter, checks both which raid was started and how many
    // times.
    std::vector<std::string> started;
    modal.OnRaidStarted += [&started](const std::string& slug) { started.push_back(slug); };

    // A click on a card moves the selection; the raid itself waits for the start button.
    ASSERT_TRUE(driver.Click("map-dark_forest")) << driver.LastError();
    EXPECT_FALSE(driver.HasClass("map-birch_grove", "raid-map-card-selected"));
    EXPECT_TRUE(driver.HasClass("map-dark_forest", "raid-map-card-selected"));

    ASSERT_TRUE(driver.Click("btn-raid-start")) << driver.LastError();
    EXPECT_EQ(started, std::vector<std::string>{"dark_forest"});
    EXPECT_TRUE(Logged("RaidModal|Начинаем рейд: dark_forest"));
    EXPECT_FALSE(modal.gameObject().ActiveSelf());

    // The selection survives hiding: a re-shown modal without new cards still starts that map.
    modal.Show();
    ASSERT_TRUE(driver.Click("btn-raid-start")) << driver.LastError();
    EXPECT_EQ(started, (std::vector<std::string>{"dark_forest", "dark_forest"}));
}

TEST_F(ShelterOverlays, RaidModalWithoutMapsOnlyWarnsOnStart) {
    auto& modal = MakeScreen<RaidModalController>("RaidModal");
    modal.SetMaps(SHELTER_MAPS);
    // Filling the list first and then emptying it shows that an empty set also drops the selection
    // made for the earlier maps. A modal that kept "birch_grove" would start a raid with no card
    // on screen.
    modal.SetMaps({});
    int started = 0;
    modal.OnRaidStarted += [&started](const std::string&) { ++started; };

    EXPECT_TRUE(ChildNames("map-list").empty());
    EXPECT_FALSE(modal.SelectedMapSlug().has_value());
    ASSERT_TRUE(driver.Click("btn-raid-start")) << driver.LastError();
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(Logged("RaidModal|Карта не выбрана"));
    // A refused start leaves the modal open, unlike a successful one.
    EXPECT_TRUE(modal.gameObject().ActiveSelf());
}

TEST_F(ShelterOverlays, RaidModalClosesOnCancelCrossAndBareBackdropOnly) {
    auto& modal = MakeScreen<RaidModalController>("RaidModal");
    modal.SetMaps(SHELTER_MAPS);
    int started = 0;
    modal.OnRaidStarted += [&started](const std::string&) { ++started; };

    // The click lands inside the panel, which lies over the backdrop, so it must not be taken for
    // a click on the backdrop itself.
    ASSERT_TRUE(driver.Click("map-list")) << driver.LastError();
    EXPECT_TRUE(modal.gameObject().ActiveSelf()) << "a click inside the panel keeps it open";
    ClickBackdrop();
    EXPECT_FALSE(modal.gameObject().ActiveSelf());

    for (const char* control : {"btn-raid-cancel", "raid-close"}) {
        // The modal was closed by the step before, so it has to be shown again for each control.
        modal.Show();
        ASSERT_TRUE(driver.Click(control)) << control << ": " << driver.LastError();
        EXPECT_FALSE(modal.gameObject().ActiveSelf()) << control;
    }
    // Counted once at the end, so it covers the backdrop, the cancel button and the cross
    // together.
    EXPECT_EQ(started, 0);
}

TEST_F(ShelterOverlays, RaidModalShowsTheOnlineCount) {
    auto& modal = MakeScreen<RaidModalController>("RaidModal");
    modal.SetOnlinePlayers(17);
    EXPECT_EQ(driver.Text("raid-online"), "Онлайн: 17");
}

// ---- Quest modal ----

QuestModalController::QuestInfo IronOre() {
    // The fields run from id, icon, name, type and description to the objectives and the rewards,
    // each reward being a text and a kind. The last reward's kind is "XP" in capitals on purpose:
    // it exercises the fallback for kinds that do not match exactly.
    return {"quest_iron_ore",
            "⛏",
            "Железная руда",
            "Добыча",
            "Принесите руду из заброшенной шахты.",
            {"Найти шахту", "Добыть 10 руды"},
            {{"150 золота", "gold"}, {"200 XP", "xp"}, {"Кирка", "item"}, {"50 XP", "XP"}}};
}

TEST_F(ShelterOverlays, QuestModalShowsTheQuestAndReplacesItOnTheNextOne) {
    auto& modal = MakeScreen<QuestModalController>("QuestModal");
    modal.SetQuest(IronOre());

    EXPECT_EQ(driver.Text("quest-icon-emoji"), "⛏");
    EXPECT_EQ(driver.Text("quest-name"), "Железная руда");
    EXPECT_EQ(driver.Text("quest-type"), "Добыча");
    EXPECT_EQ(driver.Text("quest-description"), "Принесите руду из заброшенной шахты.");
    // An objective is shown with an empty box and two spaces in front of its text.
    EXPECT_EQ(LabelTexts("objectives-list"),
              (std::vector<std::string>{"☐  Найти шахту", "☐  Добыть 10 руды"}));
    for (const auto& objective : driver.Find("objectives-list")->HierarchyChildren()) {
        EXPECT_TRUE(objective->ClassListContains("quest-objective"));
    }
    const auto rewards = driver.Find("rewards-list")->HierarchyChildren();
    // The count is asserted before the loop so that expected[i] stays within its four entries.
    ASSERT_EQ(rewards.size(), 4u);
    // The kinds "gold", "xp" and "item" map to their own classes, while "XP" matches none of them
    // by case and ends up with the item look.
    const char* expected[] = {"quest-reward-gold", "quest-reward-xp", "quest-reward-item",
                              "quest-reward-item"};
    for (std::size_t i = 0; i < rewards.size(); ++i) {
        EXPECT_TRUE(rewards[i]->ClassListContains("quest-reward")) << i;
        EXPECT_TRUE(rewards[i]->ClassListContains(expected[i])) << i;
    }

    // The second quest is shorter, with one objective and one reward, so entries left over from
    // the first would show up as extra texts below.
    modal.SetQuest({"quest_wood", "🪵", "Дрова", "Сбор", "", {"Нарубить дров"}, {{"20 XP", "xp"}}});
    EXPECT_EQ(LabelTexts("objectives-list"), std::vector<std::string>{"☐  Нарубить дров"});
    EXPECT_EQ(LabelTexts("rewards-list"), std::vector<std::string>{"20 XP"});
}

TEST_F(ShelterOverlays, QuestModalLongNameWrapsClearOfTheCloseButton) {
    auto& modal = MakeScreen<QuestModalController>("QuestModal");
    QuestModalController::QuestInfo quest = IronOre();
    quest.name = "Добыча железной руды на нижних уровнях";
    modal.SetQuest(quest);
    // The name has just changed, so the layout is brought up to date before any bounds are read.
    driver.Layout();

    const auto name = driver.PixelBounds("quest-name");
    const auto close = driver.PixelBounds("quest-close");
    EXPECT_LE(name.Right(), close.x) << "the name runs under the close button";
    // The button is meant to be square. A long name beside it could take its width and leave the
    // height alone, which this comparison would reveal.
    EXPECT_FLOAT_EQ(close.width, close.height) << "the close button was squeezed";
    // The one-line type label serves as a ruler: a name more than twice as tall cannot be sitting
    // on a single line, whatever the exact font sizes.
    EXPECT_GT(name.height, driver.PixelBounds("quest-type").height * 2.0f) << "the name did not wrap";
}

TEST_F(ShelterOverlays, QuestModalAcceptReportsTheLastQuestEvenAfterReshowing) {
    auto& modal = MakeScreen<QuestModalController>("QuestModal");
    std::vector<std::string> accepted;
    modal.OnQuestAccepted += [&accepted](const std::string& id) { accepted.push_back(id); };

    // Nothing set yet: accept only closes.
    ASSERT_TRUE(driver.Click("btn-quest-accept")) << driver.LastError();
    EXPECT_TRUE(accepted.empty());
    // The log is compared as a whole, so any line at all since the set-up would fail here, not
    // just an acceptance line.
    EXPECT_TRUE(log->lines.empty());
    EXPECT_FALSE(modal.gameObject().ActiveSelf());

    modal.Show();
    modal.SetQuest(IronOre());
    ASSERT_TRUE(driver.Click("btn-quest-accept")) << driver.LastError();
    EXPECT_EQ(accepted, std::vector<std::string>{"quest_iron_ore"});
    EXPECT_TRUE(Logged("QuestModal|Задание принято: quest_iron_ore"));
    EXPECT_FALSE(modal.gameObject().ActiveSelf());

    // Shown again without SetQuest: the modal keeps its quest while hidden, and accepting reports
    // the same id a second time.
    modal.Show();
    ASSERT_TRUE(driver.Click("btn-quest-accept")) << driver.LastError();
    EXPECT_EQ(accepted, (std::vector<std::string>{"quest_iron_ore", "quest_iron_ore"}));
}

TEST_F(ShelterOverlays, QuestModalDeclinesAndClosesOnlyOnItsControlsAndBareBackdrop) {
    auto& modal = MakeScreen<QuestModalController>("QuestModal");
    modal.SetQuest(IronOre());
    int declined = 0;
    int accepted = 0;
    modal.OnQuestDeclined += [&declined] { ++declined; };
    modal.OnQuestAccepted += [&accepted](const std::string&) { ++accepted; };

    ASSERT_TRUE(driver.Click("quest-description")) << driver.LastError();
    EXPECT_TRUE(modal.gameObject().ActiveSelf()) << "a click inside the panel keeps it open";
    ClickBackdrop();
    EXPECT_FALSE(modal.gameObject().ActiveSelf());

    modal.Show();
    ASSERT_TRUE(driver.Click("btn-quest-decline")) << driver.LastError();
    // The modal has now been closed twice, by the backdrop and by the decline button, yet the
    // count is one: closing by the backdrop is not reported as a decline.
    EXPECT_EQ(declined, 1);
    EXPECT_FALSE(modal.gameObject().ActiveSelf());

    modal.Show();
    ASSERT_TRUE(driver.Click("quest-close")) << driver.LastError();
    EXPECT_FALSE(modal.gameObject().ActiveSelf());
    // The cross closes without declining as well, so the count has not moved.
    EXPECT_EQ(declined, 1);
    EXPECT_EQ(accepted, 0);
}

// ---- Inventory screen ----

TEST_F(ShelterOverlays, InventoryJacketShowsItsDetailWithPockets) {
    MakeScreen<InventoryScreenController>("InventoryScreen");
    EXPECT_FALSE(driver.IsVisible("detail-content"));
    EXPECT_TRUE(driver.IsVisible("detail-empty"));

    ASSERT_TRUE(driver.Click("slot-jacket")) << driver.LastError();
    EXPECT_TRUE(driver.HasClass("slot-jacket", "inv-slot-selected"));
    EXPECT_TRUE(driver.IsVisible("detail-content"));
    EXPECT_FALSE(driver.IsVisible("detail-empty"));
    EXPECT_EQ(driver.Text("detail-icon-emoji"), "🧥");
    // Compared with the slot's own label and not with a fixed text, so the markup may rename the
    // jacket. The next check rules out a match between two empty texts.
    EXPECT_EQ(driver.Text("detail-name"), driver.Text("slot-jacket-item"));
    EXPECT_FALSE(driver.Text("detail-name").empty());
    EXPECT_EQ(driver.Text("detail-rarity"), "Обычный");
    // The labels are read across the rows, so the list alternates between a property's name and
    // its value.
    EXPECT_EQ(LabelTexts("props-list"),
              (std::vector<std::string>{"Состояние", "78%", "Защита", "+5", "Вес", "1.2 кг"}));
    for (const auto& row : driver.Find("props-list")->HierarchyChildren()) {
        EXPECT_TRUE(row->ClassListContains("inv-prop-row"));
    }

    EXPECT_EQ(driver.Text("pockets-title"), "Карманы (2 слота)");
    const auto pockets = driver.Find("pockets-row")->HierarchyChildren();
    ASSERT_EQ(pockets.size(), 2u);
    EXPECT_TRUE(pockets[0]->ClassListContains("inv-pocket-slot"));
    // A pocket with an item shows the item's text, and a free one shows a placeholder with a class
    // of its own.
    EXPECT_EQ(LabelTexts("pockets-row"), (std::vector<std::string>{"🩹 Бинт x2", "— Пусто"}));
    EXPECT_TRUE(pockets[0]->HierarchyChildren()[0]->ClassListContains("inv-pocket-text"));
    EXPECT_TRUE(pockets[1]->HierarchyChildren()[0]->ClassListContains("inv-pocket-text-empty"));
    // The "hidden" class sits on the row's parent, so the section around the pockets is switched
    // and not the row alone.
    EXPECT_FALSE(driver.Find("pockets-row")->Parent()->ClassListContains("hidden"));
}

TEST_F(ShelterOverlays, InventorySelectionMovesAndSlotsWithoutPocketsHideThem) {
    MakeScreen<InventoryScreenController>("InventoryScreen");
    // The jacket is selected first, so the hat has both an old selection and visible pockets to
    // clear away.
    ASSERT_TRUE(driver.Click("slot-jacket")) << driver.LastError();
    ASSERT_TRUE(driver.Click("slot-hat")) << driver.LastError();

    EXPECT_FALSE(driver.HasClass("slot-jacket", "inv-slot-selected"));
    EXPECT_TRUE(driver.HasClass("slot-hat", "inv-slot-selected"));
    EXPECT_EQ(driver.Text("detail-icon-emoji"), "🧢");
    EXPECT_TRUE(driver.Find("pockets-row")->Parent()->ClassListContains("hidden"));

    // A special slot has the star and, without an item label, shows its name as empty.
    ASSERT_TRUE(driver.Click("slot-special-0")) << driver.LastError();
    EXPECT_EQ(driver.Text("detail-icon-emoji"), "★");
    EXPECT_EQ(driver.Text("detail-name"), "Пусто");
    EXPECT_FALSE(driver.HasClass("slot-hat", "inv-slot-selected"));
}

TEST_F(ShelterOverlays, InventoryToggleRebuildsTheScreenWithAnEmptyDetail) {
    auto& inventory = MakeScreen<InventoryScreenController>("InventoryScreen", false);
    inventory.Toggle();
    EXPECT_TRUE(inventory.gameObject().ActiveSelf());
    // Leaves a selection behind before closing, which the rebuilt tree is then compared against.
    ASSERT_TRUE(driver.Click("slot-pants")) << driver.LastError();

    inventory.Toggle();
    EXPECT_FALSE(inventory.gameObject().ActiveSelf());
    // Closing takes the element tree away, so the slot cannot be found at all, where a merely
    // invisible one still could.
    EXPECT_FALSE(driver.Exists("slot-pants"));

    inventory.Toggle();
    EXPECT_TRUE(driver.IsVisible("detail-empty"));
    EXPECT_FALSE(driver.IsVisible("detail-content"));
    EXPECT_FALSE(driver.HasClass("slot-pants", "inv-slot-selected"));
    // The controller still remembers the old slot, although the new tree marks none as selected
    // and shows the empty detail. Code that reads SelectedSlot after reopening must allow for
    // that.
    EXPECT_EQ(inventory.SelectedSlot(), "pants");

    // The fresh tree is bound: its slots and close button work.
    ASSERT_TRUE(driver.Click("slot-shoes")) << driver.LastError();
    EXPECT_EQ(driver.Text("detail-icon-emoji"), "🥾");
    ASSERT_TRUE(driver.Click("inv-close-btn")) << driver.LastError();
    EXPECT_FALSE(inventory.gameObject().ActiveSelf());
}

TEST_F(ShelterOverlays, InventorySettersFillWeightSlotsAndTheContainer) {
    auto& inventory = MakeScreen<InventoryScreenController>("InventoryScreen");
    // Checks the rounding: 12.25 lies exactly between two tenths and must go up to 12.3, where
    // rounding half to even would give 12.2. The limit of 30.0 is written without decimals.
    inventory.SetWeight(12.25f, 30.0f);
    EXPECT_EQ(driver.Text("weight-text"), "Вес: 12.3 / 30 кг");

    inventory.SetSlotItem("backpack", "🧳", "Рюкзак туриста");
    EXPECT_EQ(driver.Text("slot-backpack-item"), "Рюкзак туриста");
    EXPECT_EQ(driver.Find("slot-backpack")->Q<Engine::Ui::Label>({}, "inv-slot-emoji")->Text(), "🧳");
    // Special slots are counted from zero, so index 1 is the one named "slot-special-1".
    inventory.SetSpecialSlot(1, "🔦", "Фонарь");
    EXPECT_EQ(driver.Text("slot-special-1-label"), "Фонарь");
    EXPECT_EQ(driver.Find("slot-special-1")->Q<Engine::Ui::Label>({}, "inv-slot-mini-emoji")->Text(), "🔦");

    EXPECT_FALSE(driver.IsVisible("container-panel"));
    // Each entry is a text and a flag. With the flag false the cell shows "Пусто" and takes the
    // empty class.
    inventory.ShowContainer("Ящик", {{"Патроны", true}, {"", false}});
    EXPECT_TRUE(driver.IsVisible("container-panel"));
    EXPECT_EQ(driver.Text("container-title"), "📦 Ящик");
    const auto cells = driver.Find("container-grid")->HierarchyChildren();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(LabelTexts("container-grid"), (std::vector<std::string>{"Патроны", "Пусто"}));
    EXPECT_TRUE(cells[0]->HierarchyChildren()[1]->ClassListContains("inv-container-slot-text"));
    EXPECT_TRUE(cells[1]->HierarchyChildren()[1]->ClassListContains("inv-container-slot-empty"));
    // A point 20 pixels in from the grid's corner falls in the first cell. The log line that
    // follows names the item, which shows which cell took the click.
    driver.ClickAt(driver.PixelBounds("container-grid").x + 20.0f,
                   driver.PixelBounds("container-grid").y + 20.0f);
    EXPECT_TRUE(Logged("InventoryScreen|Взять: Патроны"));

    inventory.HideContainer();
    EXPECT_FALSE(driver.IsVisible("container-panel"));
}

// ---- Pictures ----

TEST_F(ShelterOverlays, Screenshots) {
    std::filesystem::create_directories(SCREENS_SCREENSHOT_DIR);
    // Works like the portrait and landscape pictures' check but at the one window size. The lambda
    // returns nothing, as ASSERT_TRUE requires, and a failed assertion leaves the lambda, not the
    // test.
    auto shoot = [this](const std::string& name) {
        const std::string path = std::string(SCREENS_SCREENSHOT_DIR) + "/" + name + ".png";
        ASSERT_TRUE(driver.RenderToPng(path)) << driver.LastError();
        const Engine::Platform::Image picture = Engine::Platform::Image::LoadFromFile(path);
        EXPECT_GT(picture.CountPixelsDifferentFrom(picture.At(0, 0)), picture.rgba.size() / 40) << path;
    };

    auto& raid = MakeScreen<RaidModalController>("RaidModal");
    raid.SetMaps(SHELTER_MAPS);
    shoot("raid_modal");
    // Closed before the next screen is made, so that this modal does not appear in the next
    // picture.
    raid.Close();

    auto& quest = MakeScreen<QuestModalController>("QuestModal");
    quest.SetQuest(IronOre());
    shoot("quest_modal");
    quest.Close();

    auto& inventory = MakeScreen<InventoryScreenController>("InventoryScreen");
    // With the jacket selected the picture shows the detail panel and the pockets filled in, not
    // the empty state.
    ASSERT_TRUE(driver.Click("slot-jacket")) << driver.LastError();
    inventory.SetWeight(12.5f, 30.0f);
    shoot("inventory_screen");
}

}  // namespace
}  // namespace ScreensTest
