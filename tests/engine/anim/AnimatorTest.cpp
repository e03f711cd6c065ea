/*
 * Checks how an animator turns named parameters and elapsed time into a frame index on a sprite
 * sheet. The clip table is parsed from JSON, and the parameters then select a clip, the facing
 * selects a row within it, and Update moves the time on. Parameter changes are checked only after
 * an Update. The parameterised suite at the end feeds malformed tables to the parser, which must
 * throw for each one.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace Engine::Anim {
namespace {

// Clip order matters here: Attacking stands before Walking, so it wins when the conditions of both
// hold.
constexpr const char* SHEET = R"({
    "columns": 6, "default": "Idling",
    "clips": [
        {"name": "Attacking", "when": ["IsAttackingRifle", "IsAttackingMeleeKick"], "row": 8, "frames": 3, "fps": 10, "loop": false},
        {"name": "Walking", "when": ["IsWalking", "IsWalkingRifle"], "row": 4, "frames": 6, "fps": 10},
        {"name": "Idling", "when": ["IsIdling"], "row": 0, "frames": 2, "fps": 2}
    ]})";

TEST(Animator, UnsetParametersReadFalseAndZero) {
    Animator animator;
    EXPECT_FALSE(animator.GetBool("IsWalking"));
    EXPECT_EQ(animator.GetFloat("MovementX"), 0.0f);
    animator.SetBool("IsWalking", true);
    animator.SetFloat(Animator::StringToHash("MovementX"), -0.5f);
    // Names and their hashes address the same parameter, so a value set one way can be read the
    // other way.
    EXPECT_TRUE(animator.GetBool(Animator::StringToHash("IsWalking")));
    EXPECT_EQ(animator.GetFloat("MovementX"), -0.5f);
    EXPECT_EQ(animator.CurrentFrame(), -1);  // no clip table
}

TEST(Animator, ParametersPickTheClipTheFacingPicksTheRowAndTimePicksTheFrame) {
    Animator animator(std::make_shared<const ClipTable>(ClipTable::Parse(SHEET)));
    EXPECT_EQ(animator.CurrentClip()->name, "Idling");  // the default
    EXPECT_EQ(animator.CurrentFrame(), 0);

    animator.SetBool("IsWalking", true);
    animator.SetFloat("MovementX", -1.0f);
    animator.Update(0.016f);  // the clip changes: it starts at its first frame
    EXPECT_EQ(animator.CurrentFacing(), Facing::Left);
    // The index is (row + facing offset) * columns + frame, here (4 + 1) * 6 = 30.
    EXPECT_EQ(animator.CurrentFrame(), (4 + 1) * 6);
    animator.Update(0.75f);  // 7.5 frames at 10 per second: loops to frame 1
    EXPECT_EQ(animator.CurrentFrame(), (4 + 1) * 6 + 1);

    animator.SetBool("IsAttackingRifle", true);  // earlier clips win
    animator.SetFloat("MovementY", 2.0f);
    animator.Update(0.0f);
    animator.Update(5.0f);  // a clip that does not loop holds its last frame
    EXPECT_EQ(animator.CurrentClip()->name, "Attacking");
    // Movement of -1 in X and 2 in Y gives facing offset 3, and frame 2 is the last of three: (8 +
    // 3) * 6 + 2 = 68.
    EXPECT_EQ(animator.CurrentFrame(), (8 + 3) * 6 + 2);
}

struct BadTable {
    std::string name;
    std::string json;
};
void PrintTo(const BadTable& table, std::ostream* out) {
    *out << table.name;
}
class ClipTableErrors : public ::testing::TestWithParam<BadTable> {};

TEST_P(ClipTableErrors, AreRejected) {
    EXPECT_THROW(ClipTable::Parse(GetParam().json), ClipTableError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipTableErrors,
    ::testing::Values(BadTable{"NotJson", "{"}, BadTable{"NoClips", R"({"columns": 2})"},
                      BadTable{"ClipWithoutWhen", R"({"clips": [{"name": "A"}]})"},
                      BadTable{"ClipPastTheColumns",
                               R"({"columns": 2, "clips": [{"name": "A", "when": ["IsA"], "frames": 3}]})"},
                      BadTable{"ZeroFps", R"({"clips": [{"name": "A", "when": ["IsA"], "fps": 0}]})"},
                      BadTable{"UnknownDefault",
                               R"({"default": "B", "clips": [{"name": "A", "when": ["IsA"]}]})"}),
    [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace Engine::Anim
