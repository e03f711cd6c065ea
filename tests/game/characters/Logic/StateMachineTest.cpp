/*
 * Drives a CharacterStateMachine on a fake character with a manual clock and checks three results:
 * the state it lands in, the animation bools left on the body, and the trace of exits and enters.
 * Table cases write the mover's velocity and the data flags directly, then call HandleInput and
 * Update for each step. Fixture tests first advance the clock and tick the routines, so that timed
 * working and using periods can end. The last two tests pass a PlayerInput into Build to follow
 * its subscriptions and button presses. The machine gets raw pointers, so the tests own the
 * configuration, weapons and input.
 */
#include "game/characters/StateMachine/CharacterStateMachine.h"

#include "engine/core/Console.h"
#include "game/characters/StateMachine/AnimStates.h"
#include "tests/game/characters/Logic/CharacterFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CharactersTest {
namespace {

using namespace Characters::StateMachine;
using namespace Characters::StateMachine::AnimStates;
using Common::Items::WeaponTypes;

// Expands the parameter list macro with "Is" put before each entry, so the entry Idling becomes
// "IsIdling". A parameter added to that list is then covered by these tests with no edit here. The
// vector is built on the first call and shared by later ones.
const std::vector<std::string>& BoolNames() {
    static const std::vector<std::string> names = {
#define NAME(Name) "Is" #Name,
        COMMON_ANIMATION_VIEW_PARAMETERS(NAME)
#undef NAME
    };
    return names;
}

// Collects the names whose bool is true, in the order of the macro list and not in the order they
// were set. An expectation that holds a single name therefore also proves that the state left
// before has cleared its own bool.
std::vector<std::string> SetBools(const Engine::Anim::Animator& animator) {
    std::vector<std::string> set;
    for (const auto& name : BoolNames()) {
        if (animator.GetBool(name)) {
            set.push_back(name);
        }
    }
    return set;
}

// Builds the same class for each weapon type; only weaponType in the definition differs. The
// caller owns the result and must keep it alive while an inventory holds the raw pointer to it.
std::unique_ptr<Inventory::Items::G36RifleWeapon> MakeWeapon(WeaponTypes type) {
    auto weapon = std::make_unique<Inventory::Items::G36RifleWeapon>();
    auto definition = std::make_shared<Inventory::WeaponSo>();
    definition->weaponType = type;
    weapon->properties = definition;
    return weapon;
}

// One update step of a character without human input: the mover's report and the flags.
struct Step {
    Vector2 axes;
    bool running = false;
    bool working = false;
    bool using_ = false;
    bool attacking = false;
};

// One row of the table. Its steps run in order on one machine, so the earlier ones only bring it
// into the state from which the last step, the one whose trace is compared, sets out.
struct MachineCase {
    std::string name;
    WeaponTypes weapon;
    std::vector<Step> steps;
    std::string state;                    // after the last step
    std::vector<std::string> parameters;  // the bools set on the body layer then
    std::vector<std::string> trace;       // the enters and exits of the last step
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of MachineCase. Without it a failing case would be printed as raw bytes and not by its name.
void PrintTo(const MachineCase& machineCase, std::ostream* out) {
    *out << machineCase.name;
}

class StateMachineTable : public ::testing::TestWithParam<MachineCase> {};

TEST_P(StateMachineTable, EndsInTheStateWithItsParametersAndTrace) {
    const auto& c = GetParam();
    Engine::Time::ManualClock clock;
    // Nothing advances the clock in this test, so a period of 5 seconds can't run out, and the
    // flags are not cleared by a timer between steps.
    auto config = ConfigWithDurations(5.0f, 5.0f);
    FakeCharacter character(clock);
    auto weapon = MakeWeapon(c.weapon);
    character.inventory.FirstWeapon = weapon.get();
    character.inventory.Initialize(character, static_cast<Characters::PlayerInput*>(nullptr));
    character.body.Initialize(character, nullptr);
    character.machine = std::make_unique<CharacterStateMachine>(&character, config.get());
    // The machine already exists when the weapon is changed. For None the weapon lies in the first
    // slot but is not selected, so the character acts unarmed: its attack sets
    // IsAttackingMeleeKick.
    if (c.weapon != WeaponTypes::None) {
        character.inventory.ChangeWeapon(weapon.get());
    }
    auto& machine = *character.machine;
    for (const auto& step : c.steps) {
        // Turning tracing on again starts an empty trace, so after the loop only the moves of the
        // last step remain. RifleStopsInRifleIdle relies on this: its first step makes three
        // switches, yet two lines are expected.
        machine.SetTracing(true);
        // Velocity and flags must be written before HandleInput, which takes the axes from the
        // mover, and Update, which switches states by them. All four flags are rewritten in each
        // step, so a step that leaves one false releases what the step before held.
        character.mover.velocity = step.axes;
        machine.Data().IsRunning = step.running;
        machine.Data().IsWorking = step.working;
        machine.Data().IsUsing = step.using_;
        machine.Data().IsAttacking = step.attacking;
        machine.HandleInput();
        machine.Update();
    }
    EXPECT_EQ(machine.CurrentState().Name(), c.state);
    EXPECT_EQ(SetBools(character.BodyAnimator()), c.parameters);
    EXPECT_EQ(machine.Trace(), c.trace);
}

const Vector2 EAST{1.0f, 0.0f};

// Several switches can happen within one step, and the trace pins each of them. With a rifle just
// given, one step to the east goes from plain idle to rifle idle, to plain walking and to rifle
// walking. A runner who stops passes through idle into walking, and only the step after that
// brings him back to idle. The lambda turns the case name into the test name, so names must be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateMachineTable,
    ::testing::Values(
        MachineCase{"IdleStaysIdle", WeaponTypes::None, {Step{}}, "IdlingAnimationState", {"IsIdling"}, {}},
        MachineCase{"IdleWalks",
                    WeaponTypes::None,
                    {Step{EAST}},
                    "WalkingAnimationState",
                    {"IsWalking"},
                    {"Exit IdlingAnimationState", "Enter WalkingAnimationState"}},
        MachineCase{"IdleRuns",
                    WeaponTypes::None,
                    {Step{EAST, true}},
                    "RunningAnimationState",
                    {"IsRunning"},
                    {"Exit IdlingAnimationState", "Enter RunningAnimationState"}},
        MachineCase{"PistolWalksFromPlainIdle",
                    WeaponTypes::Pistol,
                    {Step{EAST}},
                    "WalkingPistolAnimationState",
                    {"IsWalkingPistol"},
                    {"Exit IdlingAnimationState", "Enter WalkingPistolAnimationState"}},
        MachineCase{"PistolRuns",
                    WeaponTypes::Pistol,
                    {Step{EAST, true}},
                    "RunningPistolAnimationState",
                    {"IsRunningPistol"},
                    {"Exit IdlingAnimationState", "Enter RunningPistolAnimationState"}},
        MachineCase{"RifleJustGivenWalksThroughThreeStates",
                    WeaponTypes::Rifle,
                    {Step{EAST}},
                    "WalkingRifleAnimationState",
                    {"IsWalkingRifle"},
                    {"Exit IdlingAnimationState", "Enter IdlingRifleAnimationState",
                     "Exit IdlingRifleAnimationState", "Enter WalkingAnimationState",
                     "Exit WalkingAnimationState", "Enter WalkingRifleAnimationState"}},
        MachineCase{"RifleStopsInRifleIdle",
                    WeaponTypes::Rifle,
                    {Step{EAST}, Step{}},
                    "IdlingRifleAnimationState",
                    {"IsIdlingRifle"},
                    {"Exit WalkingRifleAnimationState", "Enter IdlingRifleAnimationState"}},
        MachineCase{"RunningStopsThroughIdleIntoWalking",
                    WeaponTypes::None,
                    {Step{EAST, true}, Step{}},
                    "WalkingAnimationState",
                    {"IsWalking"},
                    {"Exit RunningAnimationState", "Enter IdlingAnimationState", "Exit IdlingAnimationState",
                     "Enter WalkingAnimationState"}},
        MachineCase{"WalkingStoppedAfterRunningReturnsToIdle",
                    WeaponTypes::None,
                    {Step{EAST, true}, Step{}, Step{}},
                    "IdlingAnimationState",
                    {"IsIdling"},
                    {"Exit WalkingAnimationState", "Enter IdlingAnimationState"}},
        MachineCase{"WalkingThatStopsWhileRunningPassesIdleIntoRunning",
                    WeaponTypes::None,
                    {Step{EAST}, Step{{}, true}},
                    "RunningAnimationState",
                    {"IsRunning"},
                    {"Exit WalkingAnimationState", "Enter IdlingAnimationState", "Exit IdlingAnimationState",
                     "Enter RunningAnimationState"}},
        MachineCase{"WorkingAndUsingEndInUsing",
                    WeaponTypes::None,
                    {Step{{}, false, true, true}},
                    "UsingAnimationState",
                    {"IsUsing"},
                    {"Exit IdlingAnimationState", "Enter WorkingOnGroundAnimationState",
                     "Exit WorkingOnGroundAnimationState", "Enter UsingAnimationState"}},
        MachineCase{"WorkingReentersItselfEveryUpdate",
                    WeaponTypes::None,
                    {Step{{}, false, true}, Step{{}, false, true}},
                    "WorkingOnGroundAnimationState",
                    {"IsWorkingOnGround"},
                    {"Exit WorkingOnGroundAnimationState", "Enter WorkingOnGroundAnimationState"}},
        MachineCase{"AttackWithoutWeaponKicks",
                    WeaponTypes::None,
                    {Step{{}, false, false, false, true}},
                    "AttackingAnimationState",
                    {"IsAttackingMeleeKick"},
                    {"Exit IdlingAnimationState", "Enter AttackingAnimationState"}},
        MachineCase{"AttackWithMeleeWeapon",
                    WeaponTypes::Melee,
                    {Step{{}, false, false, false, true}},
                    "AttackingAnimationState",
                    {"IsAttackingMelee"},
                    {"Exit IdlingAnimationState", "Enter AttackingAnimationState"}},
        MachineCase{"AttackWithRifleFromRifleIdle",
                    WeaponTypes::Rifle,
                    {Step{}, Step{{}, false, false, false, true}},
                    "AttackingAnimationState",
                    {"IsAttackingRifle"},
                    {"Exit IdlingRifleAnimationState", "Enter AttackingAnimationState"}},
        MachineCase{"ReleasedAttackReturnsToIdle",
                    WeaponTypes::Throw,
                    {Step{{}, false, false, false, true}, Step{}},
                    "IdlingAnimationState",
                    {"IsIdling"},
                    {"Exit AttackingAnimationState", "Enter IdlingAnimationState"}},
        MachineCase{"MoverReportBeyondOneIsClampedAndWalks",
                    WeaponTypes::None,
                    {Step{{3.0f, -0.5f}}},
                    "WalkingAnimationState",
                    {"IsWalking"},
                    {"Exit IdlingAnimationState", "Enter WalkingAnimationState"}},
        MachineCase{"SmallMoverReportCountsAsMoving",
                    WeaponTypes::None,
                    {Step{{0.2f, 0.0f}}},
                    "WalkingAnimationState",
                    {"IsWalking"},
                    {"Exit IdlingAnimationState", "Enter WalkingAnimationState"}}),
    [](const auto& param) { return param.param.name; });

// A character without human input, fully equipped with an optional first weapon.
class StateMachineFixture : public ::testing::Test {
protected:
    // Fills the weapon slots before the inventory is initialised and creates the machine last,
    // when inventory and body are ready. The rifle and pistol are carried but not selected, so an
    // attack is a kick until a test calls ChangeWeapon. A null human makes a character driven by
    // its mover and by flags.
    void Build(std::shared_ptr<Services::ConfigService> store, Characters::PlayerInput* human = nullptr) {
        config = std::move(store);
        character = std::make_unique<FakeCharacter>(clock, human);
        character->inventory.FirstWeapon = rifle.get();
        character->inventory.SecondWeapon = pistol.get();
        character->inventory.Initialize(*character, human);
        character->body.Initialize(*character, human);
        character->machine = std::make_unique<CharacterStateMachine>(character.get(), config.get(), human);
    }
    // Valid only after Build, which creates both the character and its machine.
    CharacterStateMachine& Machine() { return *character->machine; }
    // One frame: the routine step, then the machine's input and update steps.
    void Frame(double seconds = 1.0 / 60.0) {
        // The order decides when periods end. A routine that falls due clears its flag in Tick, so
        // the Update of the same frame already sees it cleared. A timer started in Update can't
        // end before the Tick of the next frame.
        clock.Advance(seconds);
        character->calls.Tick();
        Machine().HandleInput();
        Machine().Update();
    }

    Engine::Time::ManualClock clock;
    Characters::PlayerInput input;  // outlives the character, which subscribes to it
    std::shared_ptr<Services::ConfigService> config;
    std::unique_ptr<Inventory::Items::G36RifleWeapon> rifle = MakeWeapon(WeaponTypes::Rifle);
    std::unique_ptr<Inventory::Items::G36RifleWeapon> pistol = MakeWeapon(WeaponTypes::Pistol);
    // Declared last so that it is destroyed first, while the clock, configuration and weapons it
    // refers to still exist.
    std::unique_ptr<FakeCharacter> character;
};

// Each constructor call gets one null argument, and the exception text must be exactly that
// parameter's name. FAIL is reached only if the constructor doesn't throw.
TEST(CharacterStateMachine, MissingArgumentsAreNamed) {
    auto config = ConfigWithDurations(1, 1);
    Engine::Time::ManualClock clock;
    FakeCharacter owner(clock);
    try {
        CharacterStateMachine machine(nullptr, config.get());
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "character");
    }
    try {
        CharacterStateMachine machine(&owner, nullptr);
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "configService");
    }
}

TEST_F(StateMachineFixture, SwitchToCurrentReentersAndUnregisteredClassIsReported) {
    Build(ConfigWithDurations(1, 1));
    Machine().SetTracing(true);
    // Idling is already the current state. Switching to it isn't skipped but runs a full exit and
    // enter.
    Machine().SwitchState<IdlingAnimationState>();
    EXPECT_EQ(Machine().Trace(),
              (std::vector<std::string>{"Exit IdlingAnimationState", "Enter IdlingAnimationState"}));

    Engine::ConsoleCapture console;
    // Starts the trace afresh; the two lines of the switch above would otherwise make the check
    // for an empty trace fail.
    Machine().SetTracing(true);
    Machine().SwitchState<OpeningAnimationState>();
    // The Russian words mean "not found". The text is compared as it stands, so it has to change
    // together with the machine's message.
    EXPECT_TRUE(console.Contains("[CharacterStateMachine] State OpeningAnimationState не найден!"));
    EXPECT_TRUE(Machine().Trace().empty());
    EXPECT_TRUE(Machine().IsIn<IdlingAnimationState>());
}

// The attack begins unarmed and sets the kick bool, but by the time it ends the current weapon is
// a rifle. Leaving the state must clear the bool it set on entry; choosing it by the current
// weapon would leave IsAttackingMeleeKick on beside IsIdlingRifle.
TEST_F(StateMachineFixture, WeaponChangeDuringAttackEndsTheAttackAnimationOfTheKindItStarted) {
    Build(ConfigWithDurations(1, 1));
    Machine().Data().IsAttacking = true;
    Frame();
    ASSERT_EQ(SetBools(character->BodyAnimator()), std::vector<std::string>{"IsAttackingMeleeKick"});

    character->inventory.ChangeWeapon(rifle.get());
    EXPECT_FALSE(Machine().Data().IsAttacking);
    Frame();
    EXPECT_TRUE(Machine().IsIn<IdlingRifleAnimationState>());
    EXPECT_EQ(SetBools(character->BodyAnimator()), std::vector<std::string>{"IsIdlingRifle"});
}

TEST_F(StateMachineFixture, RemoteAxesComeFromOneMoverReadingForBoth) {
    Build(ConfigWithDurations(1, 1));
    // The mover resets once it is read, so HandleInput has to take x and y from a single reading.
    // Separate readings would lose the value of the second axis.
    character->mover.resetOnRead = true;
    character->mover.velocity = {0.3f, -0.7f};
    Machine().HandleInput();
    EXPECT_FLOAT_EQ(Machine().Data().XInput(), 0.3f);
    EXPECT_FLOAT_EQ(Machine().Data().YInput(), -0.7f);
}

TEST_F(StateMachineFixture, WorkingLastsItsDurationFromTheFirstUpdateThoughReenteredEachUpdate) {
    Build(ConfigWithDurations(0.5f, 1.0f));
    Machine().Data().IsWorking = true;
    double elapsed = 0.0;
    // Re-entering the state on each update must not restart its timer, or the flag would never
    // clear. The limit of 2 seconds ends the loop in that case, and the check on elapsed then
    // fails.
    while (Machine().Data().IsWorking && elapsed < 2.0) {
        Frame(0.05);
        elapsed += 0.05;
        if (Machine().Data().IsWorking) {
            EXPECT_TRUE(Machine().IsIn<WorkingOnGroundAnimationState>());
        }
    }
    // Entered at the first frame; its own first update (0.1 s) started the timer, 0.5 s later it ended.
    EXPECT_NEAR(elapsed, 0.6, 1e-6);
    EXPECT_TRUE(Machine().IsIn<IdlingRifleAnimationState>() || Machine().IsIn<IdlingAnimationState>());
    EXPECT_TRUE(Machine().Data().IsCanMove());
}

struct TimedCase {
    std::string name;
    // When false, the configuration store has no documents loaded and duration is not used.
    bool withConfig;
    float duration;
};
void PrintTo(const TimedCase& timedCase, std::ostream* out) {
    *out << timedCase.name;
}
// Adds the parameter to the existing fixture, so that TEST_P can use Build and Frame.
class TimedPeriodEnds : public StateMachineFixture, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(TimedPeriodEnds, AtTheNextRoutineStepWhenTheDurationIsZeroOrUnknown) {
    Build(GetParam().withConfig ? ConfigWithDurations(GetParam().duration, GetParam().duration)
                                : std::make_shared<Services::ConfigService>());
    Engine::ConsoleCapture console;
    Machine().Data().IsWorking = true;
    Frame();  // enters working
    Frame();  // its first update starts the timer
    // Even a period of zero isn't ended by the update that starts it; the flag stays set until the
    // next Tick.
    EXPECT_TRUE(Machine().Data().IsWorking);
    Frame();  // the next routine step ends it
    EXPECT_FALSE(Machine().Data().IsWorking);
    EXPECT_FALSE(Machine().IsIn<WorkingOnGroundAnimationState>());

    // The using period needs the same three frames: one to enter, one to start the timer, one to
    // end it. Movement must be allowed again afterwards.
    Machine().Data().IsUsing = true;
    Frame();
    Frame();
    Frame();
    EXPECT_FALSE(Machine().Data().IsUsing);
    EXPECT_TRUE(Machine().Data().IsCanMove());
}

INSTANTIATE_TEST_SUITE_P(Cases, TimedPeriodEnds,
                         ::testing::Values(TimedCase{"ZeroSeconds", true, 0.0f},
                                           TimedCase{"NoPlayerConfig", false, 0.0f}),
                         [](const auto& param) { return param.param.name; });

TEST_F(StateMachineFixture, UseDuringWorkRunsBothTimersAndEachFlagEndsByItsOwn) {
    // Working gets 0.2 s and using 0.5 s. Using starts later and lasts longer, so the working flag
    // must fall first and leave the using flag alone.
    Build(ConfigWithDurations(0.2f, 0.5f));
    Machine().Data().IsWorking = true;
    Frame(0.05);
    Machine().Data().IsUsing = true;
    Frame(0.05);
    EXPECT_TRUE(Machine().IsIn<UsingAnimationState>());
    while (Machine().Data().IsWorking) {
        Frame(0.05);
    }
    EXPECT_TRUE(Machine().Data().IsUsing);
    Frame(0.05);
    EXPECT_TRUE(Machine().IsIn<UsingAnimationState>());  // entered again while its flag is set
    while (Machine().Data().IsUsing) {
        Frame(0.05);
    }
    EXPECT_TRUE(Machine().Data().IsCanMove());
}

// Values outside -1 to 1 are cut to the nearer bound: 1.7 becomes 1 and -3 becomes -1. The bound
// itself is stored, so exact comparison holds.
TEST(StateMachineData, AxesClampToOne) {
    StateMachineData data;
    data.SetXInput(1.7f);
    data.SetYInput(-3.0f);
    EXPECT_EQ(data.XInput(), 1.0f);
    EXPECT_EQ(data.YInput(), -1.0f);
}

// Accepts any action and records the names in order, so one comparison shows both how often it was
// used and with which action.
class CountingInteractable final : public Interfaces::IInteractable {
public:
    void Interact(std::string_view action) override { actions.push_back(std::string(action)); }
    bool CanInteract(std::string_view) const override { return true; }
    std::string GetActionDescription(std::string_view) const override { return {}; }
    std::vector<std::string> actions;
};

TEST_F(StateMachineFixture, HumanInputKeepsOneHandlerPerActionAfterManySwitches) {
    Build(ConfigWithDurations(1, 1), &input);
    const auto counts = [&] {
        return std::vector<std::size_t>{
            input.Movement().Run().Started().Count(),        input.Movement().Run().Canceled().Count(),
            input.Environment().Work().Started().Count(),    input.Environment().Use().Started().Count(),
            input.Combat().Attack().Started().Count(),       input.Combat().Attack().Canceled().Count(),
            character->inventory.ChangeWeaponEvent().Count()};
    };
    // Use is heard by the interaction controller too.
    EXPECT_EQ(counts(), (std::vector<std::size_t>{1, 1, 1, 2, 1, 1, 1}));
    // Forty switches in all. If entering a state subscribed without leaving it unsubscribing, the
    // counts would grow with each round; they must equal those taken before the loop.
    for (int i = 0; i < 20; ++i) {
        Machine().SwitchState<WalkingAnimationState>();
        Machine().SwitchState<RunningAnimationState>();
    }
    EXPECT_EQ(counts(), (std::vector<std::size_t>{1, 1, 1, 2, 1, 1, 1}));
}

TEST_F(StateMachineFixture, UseSetsUsingOnlyWithACurrentInteractableWhichIsUsedFirst) {
    Build(ConfigWithDurations(1, 1), &input);
    // No frame runs in this test: the press alone must set the flag. Without a current
    // interactable it has to stay false.
    Press(input.Environment().Use());
    EXPECT_FALSE(Machine().Data().IsUsing);

    CountingInteractable board;
    character->interaction.SetCurrentInteractable(board);
    Press(input.Environment().Use());
    EXPECT_TRUE(Machine().Data().IsUsing);
    EXPECT_EQ(board.actions, std::vector<std::string>{"Use"});
    // The board is a local and dies before the fixture's character, so it is withdrawn from the
    // controller here.
    character->interaction.UnsetCurrentInteractable(board);
}

}  // namespace
}  // namespace CharactersTest
