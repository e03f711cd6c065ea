/*
 * Checks how a view writes a direction to its animator and how a renderer passes one on to its
 * layers. The view runs alone on a local animator, while the renderer gets its layers from a fake
 * factory whose animators can be read afterwards. The renderer must be initialized before it is
 * updated, and its first initialization fixes both layers and owner.
 */
#include "game/characters/Animation/AnimationView.h"

#include "game/characters/Animation/AnimationViewRenderer.h"
#include "tests/game/characters/Logic/CharacterFixture.h"

#include <gtest/gtest.h>

namespace CharactersTest {
namespace {

TEST(AnimationView, ZeroVectorKeepsTheFacingAndAZeroComponentIsWritten) {
    Engine::Anim::Animator animator;
    Common::Animation::AnimationView view;
    view.Initialize(animator, nullptr);
    view.UpdateView(Vector2{0.6f, -0.8f});
    // A zero vector writes neither component, so a character that stops keeps its last facing.
    view.UpdateView(Vector2{});
    EXPECT_FLOAT_EQ(animator.GetFloat("MovementX"), 0.6f);
    EXPECT_FLOAT_EQ(animator.GetFloat("MovementY"), -0.8f);
    view.UpdateView(Vector2{0.0f, 1.0f});
    EXPECT_FLOAT_EQ(animator.GetFloat("MovementX"), 0.0f);
    EXPECT_FLOAT_EQ(animator.GetFloat("MovementY"), 1.0f);

    view.StopWalking();
    EXPECT_FALSE(animator.GetBool("IsWalking"));
    view.StartDeath7();
    view.StartDeath7();
    view.StopDeath7();
    EXPECT_FALSE(animator.GetBool("IsDeath7"));  // start and stop do not count
}

TEST(AnimationViewRenderer, FailsBeforeInitializeAndKeepsItsFirstLayersAndOwner) {
    Engine::Time::ManualClock clock;
    FakeCharacter first(clock);
    FakeCharacter second(clock);
    FakeLayerFactory factory;
    Common::Animation::AnimationViewRenderer renderer({LayerDef("Body"), LayerDef("Hair")}, factory);
    try {
        renderer.UpdateView(Vector2{1, 0});
        FAIL();
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "isInit");
    }
    renderer.Initialize(first, nullptr);
    // Has no effect: building the layers again would leave four names in made, not two.
    renderer.Initialize(second, nullptr);
    EXPECT_EQ(renderer.GetCharacter(), &first);
    EXPECT_EQ(factory.made, (std::vector<std::string>{"Body", "Hair"}));
    renderer.UpdateView(Vector2{-1, 0});
    for (const auto* layer : renderer.AnimationViews()) {
        EXPECT_FLOAT_EQ(layer->Animator()->GetFloat("MovementX"), -1.0f);
    }
}

}  // namespace
}  // namespace CharactersTest
