/*
 * Checks how an action asset is read from JSON, searched, enabled and disposed of, and how
 * malformed texts are refused. The first tests use the asset loaded by the shared fixture and
 * compare its maps, actions, bindings and schemes, then the lookups by name, id, path and mask.
 * Two tests cover lifetime: assets read from the same text keep separate state, and a disposed one
 * stays silent. The rest is a table of broken texts, built from small JSON helpers, each paired
 * with a fragment of the error it must raise.
 */
#include "engine/core/Console.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputErrors.h"
#include "engine/input/Keyboard.h"
#include "tests/engine/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Engine::Input {
namespace {

using Testing::Entries;
using Testing::InputTest;

TEST_F(InputTest, AssetReadsMapsActionsBindingsAndSchemesInOrder) {
    EXPECT_EQ(asset->Name(), "TestActions");
    ASSERT_EQ(asset->ActionMaps().size(), 2u);
    EXPECT_EQ(asset->ActionMaps()[0]->Name(), "Player");
    EXPECT_EQ(asset->ActionMaps()[1]->Name(), "Menu");

    // The asset's list joins the maps in order, so Pause, which belongs to the second map, comes
    // last at index 3.
    const auto actions = asset->Actions();
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0]->Name(), "Move");
    EXPECT_EQ(actions[0]->Type(), InputActionType::Value);
    EXPECT_EQ(actions[0]->ExpectedControlType(), "Vector2");
    EXPECT_EQ(actions[1]->Type(), InputActionType::Button);
    EXPECT_EQ(actions[3]->Name(), "Pause");
    EXPECT_TRUE(asset->Contains(*actions[3]));

    // A composite counts as a binding of its own next to its parts. Move therefore has a head at
    // index 0, parts from index 1 and the next head at index 5, and contributes 10 of the 16.
    EXPECT_EQ(asset->Bindings().size(), 16u);
    const auto moveBindings = Action("Move").Bindings();
    ASSERT_EQ(moveBindings.size(), 10u);
    EXPECT_TRUE(moveBindings[0].isComposite);
    EXPECT_EQ(moveBindings[1].path, "<Keyboard>/w");
    EXPECT_EQ(moveBindings[5].path, "2DVector(mode=2)");

    ASSERT_EQ(asset->ControlSchemes().size(), 2u);
    const InputControlScheme& keyboardMouse = asset->ControlSchemes()[0];
    EXPECT_EQ(keyboardMouse.name, "Keyboard&Mouse");
    EXPECT_EQ(keyboardMouse.bindingGroup, "Keyboard&Mouse");
    ASSERT_EQ(keyboardMouse.deviceRequirements.size(), 2u);
    EXPECT_EQ(keyboardMouse.deviceRequirements[1].controlPath, "<Mouse>");
    EXPECT_FALSE(keyboardMouse.deviceRequirements[1].isOptional);
    EXPECT_EQ(asset->FindControlSchemeIndex("Gamepad"), 1);
    // An unknown scheme gives -1, so the result has to be checked before it is used as an index.
    EXPECT_EQ(asset->FindControlSchemeIndex("Touch"), -1);
}

TEST_F(InputTest, ActionsAreFoundByNameIdOrMapPathAndMissingOnesThrowWhenAsked) {
    // The lookup ignores case, and a map name before the slash narrows it to that map. That is why
    // Menu/Jump finds nothing below, although Player has a Jump.
    EXPECT_EQ(asset->FindAction("Menu/Pause"), asset->FindAction("pause"));
    EXPECT_EQ(asset->FindAction("action-jump"), &Action("Player/Jump"));
    EXPECT_EQ(asset->FindActionMap("map-menu"), asset->FindActionMap("Menu"));
    EXPECT_EQ(asset->FindAction("Menu/Jump"), nullptr);
    // The second argument turns a failed lookup from a null result into an exception.
    EXPECT_THROW(asset->FindAction("Crouch", true), InputNotFoundError);
    EXPECT_THROW(asset->FindActionMap("Vehicle", true), InputNotFoundError);
    // A map searches its own actions only: Pause exists in the asset but not in Player.
    EXPECT_THROW(asset->FindActionMap("Player")->FindAction("Pause", true), InputNotFoundError);
}

TEST_F(InputTest, FindBindingGivesTheIndexAmongTheActionsBindings) {
    InputAction* action = nullptr;
    InputBinding mask;
    mask.path = "<Gamepad>/buttonSouth";
    // The index counts within the found action's own bindings, not within the asset's full list;
    // the action itself comes back through the second argument.
    EXPECT_EQ(asset->FindBinding(mask, action), 1);
    EXPECT_EQ(action, &Action("Jump"));

    // Move's second composite head sits at index 5, and the result is 6: the head does not match
    // the group, but the part after it does.
    EXPECT_EQ(asset->FindBinding(InputBinding::MaskByGroup("Gamepad"), action), 6);
    EXPECT_EQ(action, &Action("Move"));

    mask.path = "<Keyboard>/q";
    EXPECT_EQ(asset->FindBinding(mask, action), -1);
    // A failed search also clears the output argument, which still held Move from the search
    // before.
    EXPECT_EQ(action, nullptr);
}

TEST_F(InputTest, TwoAssetsReadFromOneTextShareNothing) {
    // Both assets are parsed from the same fixture text and listen to the same keyboard, so a
    // difference between them can come only from their own state.
    auto other = InputActionAsset::FromJson(Testing::ReadFixture("TestActions.json"));
    auto& keyboard = InputSystem::AddDevice<Keyboard>("Keyboard");
    asset->Enable();
    other->Enable();
    // Disabling a map in one asset must not reach the map of the same name in the other.
    other->FindActionMap("Menu")->Disable();

    keyboard.QueueKey(Key::Escape, true);
    InputSystem::Update();
    EXPECT_TRUE(Action("Pause").IsPressed());
    EXPECT_TRUE(asset->FindActionMap("Menu")->Enabled());
    EXPECT_FALSE(other->FindAction("Pause")->IsPressed());
    EXPECT_TRUE(other->FindActionMap("Player")->Enabled());
}

TEST_F(InputTest, DisposeCallsNoHandlerAndTheAssetCannotBeEnabledAgain) {
    auto& keyboard = InputSystem::AddDevice<Keyboard>("Keyboard");
    asset->Enable();
    log.Follow(Action("Jump"));
    keyboard.QueueKey(Key::Space, true);
    InputSystem::Update();
    log.Take();

    asset->Dispose();
    // Jump was in progress, yet no canceled phase arrives; disposing differs from disabling in
    // this.
    EXPECT_TRUE(log.Take().empty());
    EXPECT_FALSE(asset->Enabled());

    // The capture has to exist before the call, since enabling a disposed asset reports to the
    // console instead of throwing.
    ConsoleCapture console;
    asset->Enable();
    EXPECT_FALSE(Action("Jump").Enabled());
    EXPECT_TRUE(console.Contains("disposed asset"));
    // Even the release of the key that was held at disposal reaches no handler.
    keyboard.QueueKey(Key::Space, false);
    InputSystem::Update();
    EXPECT_TRUE(log.Take().empty());
}

// One broken text and a fragment that the error message must contain; matching a fragment leaves
// the rest of the wording free to change.
struct MalformedCase {
    const char* name;
    std::string json;
    const char* messagePart;
};

// Wraps the two arguments in an asset with a single map. Both are pasted in as the raw contents of
// JSON lists, so several entries need commas between them, and an empty string gives an empty
// list.
std::string MapWith(const std::string& actions, const std::string& bindings) {
    return R"({"version": 1, "name": "Bad", "maps": [{"name": "Player", "actions": [)" + actions +
           R"(], "bindings": [)" + bindings + "]}]}";
}

const std::string JUMP = R"({"name": "Jump", "type": "Button"})";
const std::string MOVE = R"({"name": "Move", "type": "Value"})";

// The extra text is pasted straight after the action's closing quote, so it has to begin with a
// comma to add a further field. Nothing is escaped; the arguments must not contain quotes that
// would break the JSON.
std::string Binding(const std::string& path, const std::string& action = "Jump",
                    const std::string& extra = "") {
    return R"({"name": "", "path": ")" + path + R"(", "action": ")" + action + "\"" + extra + "}";
}

class MalformedAsset : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedAsset, IsRejectedWithTheReason) {
    const MalformedCase& param = GetParam();
    try {
        InputActionAsset::FromJson(param.json);
        // Reached only when the text was accepted. FAIL records the failure and returns, and an
        // exception of another type leaves the test body and fails the test as well.
        FAIL() << "accepted: " << param.json;
    } catch (const InputAssetError& error) {
        EXPECT_NE(std::string(error.what()).find(param.messagePart), std::string::npos) << error.what();
        // The common prefix is checked for every case, so each message says what kind of input was
        // refused as well as why.
        EXPECT_NE(std::string(error.what()).find("Invalid input action asset"), std::string::npos);
    }
}

// The cases run from the outer structure inwards: the text itself, maps, actions, bindings,
// composites and schemes. Names are compared without regard to case, so maps "A" and "a" collide.
// Where a processor text itself contains a closing parenthesis followed by a quote, the raw string
// uses the delimiter j, since the plain form would end there. The last argument names each test
// after its case.
INSTANTIATE_TEST_SUITE_P(
    InputAsset, MalformedAsset,
    ::testing::Values(
        MalformedCase{"NotJson", "{\"maps\": [", "not JSON"},
        MalformedCase{"NotAnObject", "[1, 2]", "must be an object"},
        MalformedCase{"NoMaps", R"({"version": 1, "name": "Bad"})", "missing \"maps\""},
        MalformedCase{"WrongVersion", R"({"version": 2, "maps": []})", "version"},
        MalformedCase{"MapWithoutName", R"({"maps": [{"actions": []}]})", "missing \"name\""},
        MalformedCase{"TwoMapsOneName", R"({"maps": [{"name": "A"}, {"name": "a"}]})", "two maps"},
        MalformedCase{"NameNotText", R"({"maps": [{"name": 5}]})", "\"name\" must be a text"},
        MalformedCase{"FlagNotBool", MapWith(R"({"name": "Jump", "initialStateCheck": "yes"})", ""),
                      "\"initialStateCheck\" must be true or false"},
        MalformedCase{"BindingsNotList", R"({"maps": [{"name": "A", "bindings": {}}]})", "must be a list"},
        MalformedCase{"TwoActionsOneName", MapWith(JUMP + "," + JUMP, ""), "two actions"},
        MalformedCase{"UnknownActionType", MapWith(R"({"name": "Jump", "type": "PassThrough"})", ""),
                      "unsupported action type \"PassThrough\""},
        MalformedCase{"ActionInteractions", MapWith(R"({"name": "Jump", "interactions": "Hold"})", ""),
                      "interactions are not supported"},
        MalformedCase{"BindingOfUnknownAction", MapWith(JUMP, Binding("<Keyboard>/space", "Fly")),
                      "no action \"Fly\""},
        MalformedCase{"UnknownLayout", MapWith(JUMP, Binding("<Joystick>/trigger")),
                      "unknown device layout \"Joystick\""},
        MalformedCase{"UnknownControl", MapWith(JUMP, Binding("<Keyboard>/spacebar")),
                      "<Keyboard> has no control \"spacebar\""},
        MalformedCase{"PathWithoutLayout", MapWith(JUMP, Binding("space")), "<Layout>/control"},
        MalformedCase{"UnknownProcessor",
                      MapWith(JUMP, Binding("<Keyboard>/space", "Jump", R"(, "processors": "Invert")")),
                      "unknown processor \"Invert\""},
        MalformedCase{"DeadzoneMinAboveMax",
                      MapWith(JUMP, Binding("<Keyboard>/space", "Jump",
                                            R"j(, "processors": "StickDeadzone(min=0.9,max=0.2)")j")),
                      "min < max"},
        MalformedCase{
            "DeadzoneNotANumber",
            MapWith(JUMP, Binding("<Keyboard>/space", "Jump", R"j(, "processors": "StickDeadzone(min=x)")j")),
            "not a number"},
        MalformedCase{"BindingInteractions",
                      MapWith(JUMP, Binding("<Keyboard>/space", "Jump", R"(, "interactions": "Tap")")),
                      "interactions are not supported"},
        MalformedCase{"PartWithoutComposite",
                      MapWith(MOVE, Binding("<Keyboard>/w", "Move", R"(, "isPartOfComposite": true)")),
                      "needs a composite binding before it"},
        MalformedCase{"UnknownComposite",
                      MapWith(MOVE, Binding("1DAxis", "Move", R"(, "isComposite": true)")),
                      "unsupported composite \"1DAxis\""},
        MalformedCase{"CompositeMode",
                      MapWith(MOVE, Binding("2DVector(mode=7)", "Move", R"j(, "isComposite": true)j")),
                      "mode=0, 1 or 2"},
        MalformedCase{"UnknownPart",
                      MapWith(MOVE, Binding("2DVector", "Move", R"(, "isComposite": true)") + "," +
                                        R"({"name": "forward", "path": "<Keyboard>/w", "action": "Move",
                                            "isPartOfComposite": true})"),
                      "not \"forward\""},
        MalformedCase{
            "SchemeWithUnknownDevice",
            R"({"maps": [], "controlSchemes": [{"name": "Touch", "devices": [{"devicePath": "<Touchscreen>"}]}]})",
            "unknown device layout \"Touchscreen\""}),
    [](const ::testing::TestParamInfo<MalformedCase>& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace Engine::Input
