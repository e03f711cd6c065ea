/*
 * Checks the order in which components on one object get Update and LateUpdate when they report
 * different execution orders. Each component appends its name to a vector owned by the test, which
 * compares the whole vector with an expected sequence after a single harness step. Earlier frames
 * write to the same vector, so it has to be cleared before the step that is measured.
 */
#include "engine/scene/GameObject.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::Scene::Component;
using Engine::Scene::GameObject;

// Writes its name on every Update and LateUpdate; may enable another ordered component from Update.
class Ordered final : public Component {
public:
    Ordered(std::vector<std::string>& target, std::string ownName, int ownOrder)
        : log(target), name(std::move(ownName)), order(ownOrder) {}
    int ExecutionOrder() const override { return order; }
    Component* enableOnUpdate = nullptr;

protected:
    void Update() override {
        log.push_back(name);
        if (enableOnUpdate != nullptr) {
            enableOnUpdate->SetEnabled(true);
            // Cleared after one use, so later Updates leave the target's enabled state to the
            // test.
            enableOnUpdate = nullptr;
        }
    }
    void LateUpdate() override { log.push_back("late " + name); }

private:
    std::vector<std::string>& log;
    std::string name;
    int order;
};

TEST(ExecutionOrder, NegativeOrdersRunFirstLowestFirstInEveryPass) {
    TestSupport::FrameHarness harness;
    std::vector<std::string> log;
    GameObject& object = GameObject::Create("rig");
    object.AddComponent<Ordered>(log, "plain", 0);
    object.AddComponent<Ordered>(log, "second", -5);
    object.AddComponent<Ordered>(log, "first", -1000);
    object.AddComponent<Ordered>(log, "plain too", 0);
    harness.Step();
    log.clear();
    harness.Step();
    // Ascending order gives -1000, -5, 0, 0, and the two zeros keep the order in which they were
    // added. The Update pass finishes for all four before the first LateUpdate.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "plain", "plain too", "late first",
                                             "late second", "late plain", "late plain too"}));
}

TEST(ExecutionOrder, AComponentEnabledDuringAPassTakesItsPlaceFromTheNextFrameAndLeavesWhenDisabled) {
    TestSupport::FrameHarness harness;
    std::vector<std::string> log;
    GameObject& object = GameObject::Create("rig");
    auto& early = object.AddComponent<Ordered>(log, "early", -10);
    auto& trigger = object.AddComponent<Ordered>(log, "trigger", 0);
    auto& latecomer = object.AddComponent<Ordered>(log, "latecomer", -20);
    // Disabled before any frame has run, so its first Update can only come after the trigger
    // enables it.
    latecomer.SetEnabled(false);
    harness.Step();
    trigger.enableOnUpdate = &latecomer;
    log.clear();
    harness.Step();  // enabled inside the Update pass: starts next frame, then comes first
    EXPECT_EQ(log, (std::vector<std::string>{"early", "trigger", "late early", "late trigger"}));
    log.clear();
    early.SetEnabled(false);
    harness.Step();
    // The order -20 puts the latecomer ahead of the trigger's 0 although it was added last. The
    // component disabled before this step is missing from both passes.
    EXPECT_EQ(log, (std::vector<std::string>{"latecomer", "trigger", "late latecomer", "late trigger"}));
}

}  // namespace
