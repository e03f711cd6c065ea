// Per-frame cost of animated characters on a small map: a frame of the engine (input, physics with the
// characters' body moves, state machines, animators and their sprite frames) and the draw of what the
// camera sees, with 1 and with 50 local players walking on their own input, each a body layer and three
// carried items' layers.
#include "bench/HeadlessView.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render2d/SceneRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/characters/Player/CharacterTemplates.h"
#include "game/characters/Player/PlayerController.h"
#include "game/characters/interfaces/PlayerTemplate.h"
#include "game/core/Services/ConfigService.h"
#include "tests/game/characters/Player/PlayerScene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using Engine::Input::InputSystem;

void FrameWithCharacters(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TestSupport::FrameHarness harness(CharactersTest::PlayerSceneHooks());
    auto& keyboard = InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
    CharactersTest::PreparePlayerScene(
        harness, CharactersTest::LoadedConfig(R"({"playerWalkingSpeed": 2, "playerRunningSpeed": 4})"));
    for (int i = 0; i < count; ++i) {
        const Engine::Vector3 at{static_cast<float>(i % 10) * 1.5f, static_cast<float>(i / 10) * 1.5f};
        CharactersTest::SpawnLocalPlayer(harness, at);
    }
    harness.Step(3);

    Bench::HeadlessView screen(32);
    screen.camera.position = {7.0f, 3.0f};
    bool right = true;
    int frames = 0;
    for (auto _ : state) {
        if (frames++ % 60 == 0) {  // walk back and forth, so the players stay in view
            keyboard.QueueKey(right ? Engine::Input::Key::D : Engine::Input::Key::A, true);
            keyboard.QueueKey(right ? Engine::Input::Key::A : Engine::Input::Key::D, false);
            right = !right;
        }
        harness.Step();
        screen.window.BeginFrame();
        benchmark::DoNotOptimize(
            Engine::Render::SceneRenderer::Draw(screen.window.GetRenderer(), screen.camera));
        screen.window.Present();
    }
    state.counters["characters"] = count;
    CharactersTest::TearDownPlayerScene(harness);
}

BENCHMARK(FrameWithCharacters)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
