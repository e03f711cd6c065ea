/*
 * Draws the shelter map and the local player into PNG pictures and proves by pixel counts that the
 * player, or a key prompt over it, can be seen. Both tests take the same path: read the map file,
 * import it, build its tiles, instantiate it in the harness's scene, spawn the player, run some
 * frames, then render through a headless window. Two shots from one fixed camera are compared
 * pixel by pixel, so the camera must not move between them and the thing under test should be the
 * main difference. The pictures land in the working directory of the test run.
 */
#include "game/characters/Player/PlayerController.h"

#include "engine/input/InputSystem.h"
#include "engine/input/Keyboard.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/render/Camera2D.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Window.h"
#include "engine/render2d/SceneRenderer.h"
#include "engine/tiled/MapTemplate.h"
#include "engine/ui/UiResources.h"
#include "game/characters/Player/CharacterTemplates.h"
#include "game/characters/interfaces/PlayerTemplate.h"
#include "game/core/Events/EventBus.h"
#include "game/core/Events/MapLoadedEvent.h"
#include "game/core/Services/ConfigService.h"
#include "game/shelter/RaidExitZone.h"
#include "game/shelter/Triggers/ShelterMapTriggers.h"
#include "tests/game/characters/Player/PlayerScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace CharactersTest {
namespace {

using Engine::Input::InputSystem;
using Engine::Input::Key;
using Engine::Platform::Image;

// The shipped shelter map with the local player walking right across it, drawn headless into PNG
// files for people to look at: the player must stand out from the map in its own cell.
std::optional<std::vector<std::uint8_t>> ReadMapFile(const std::string& path) {
    // Opened as binary so that no newline translation alters image or map bytes. A file that
    // cannot be opened gives nullopt, while an empty file gives an empty vector, so a caller can
    // tell the two apart.
    std::ifstream file(std::filesystem::path(MAPS_SOURCE_DIR) / path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Takes a bare picture of the map first, then three with the player: standing, after walking right
// and after walking up. Each of the three must differ from the bare one by enough pixels, and the
// position must show that the walk really happened.
TEST(PlayerScreenshot, AnimatedPlayerOverTheShelterMap) {
    TestSupport::FrameHarness harness(PlayerSceneHooks());
    auto& keyboard = InputSystem::AddDevice<Engine::Input::Keyboard>("Keyboard");
    PreparePlayerScene(harness, LoadedConfig(R"({"playerWalkingSpeed": 2, "playerRunningSpeed": 4})"));

    const std::filesystem::path root = MAPS_SOURCE_DIR;
    // Holds its own copy of the root, so copies of the lambda do not depend on the local variable.
    // It serves both for the map itself and for the files the importer asks for.
    auto resolver = [root](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
        std::ifstream file(root / path, std::ios::binary);
        if (!file) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
    };
    const auto text = resolver("shelter/shelter.tmx");
    ASSERT_TRUE(text);
    // The string_view does not own its bytes: text has to outlive the import, which it does by
    // staying in scope until the test ends.
    auto imported = std::make_shared<Engine::Tiled::ImportResult>(
        Engine::Tiled::ImportMap(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                                 resolver, {}, "shelter"));
    auto tiles = std::make_shared<Engine::Tiled::MapTiles>(
        Engine::Tiled::BuildMapTiles(imported->map, resolver, imported->errors));
    ASSERT_NE(harness.Scenes().Instantiate(Engine::Tiled::MakeMapTemplate(imported, tiles)), nullptr);
    // The map's camera bounds are a rectangle object, which the map import makes solid; the scene boot
    // uses it as the camera's confiner, so here it must not hold the player.
    if (auto* bounds = Engine::Scene::GameObject::Find("camera_bounds")) {
        bounds->SetActive(false);
    }

    auto* player = SpawnLocalPlayer(harness, Engine::Vector3{14.0f, -12.0f});
    ASSERT_NE(player, nullptr);
    auto* object = &player->gameObject();
    harness.Step(3);

    Engine::Render::WindowDef def;
    def.headless = true;
    def.width = 64;
    def.height = 64;
    Engine::Render::Window window(def);
    auto shoot = [&](const char* name, Engine::Vector2 centre) {
        const auto camera =
            Engine::Render::Camera2D::Showing({centre.x - 4.0f, centre.y - 3.0f, 8.0f, 6.0f}, 48.0f);
        // The view is 8 by 6 units at 48 pixels per unit, which makes a picture of 384 by 288
        // pixels.
        Engine::Render::RenderTarget target(window.GetRenderer(), camera.width, camera.height);
        window.GetRenderer().SetTarget(&target);
        window.GetRenderer().Clear({0.0f, 0.0f, 0.0f, 1.0f});
        Engine::Render::SceneRenderer::Draw(window.GetRenderer(), camera);
        // The renderer must let go of the target before the lambda returns, because the target is
        // a local and would leave a dangling pointer behind.
        window.GetRenderer().SetTarget(nullptr);
        target.SavePng((std::filesystem::current_path() / name).string());
        return target.ReadPixels();
    };
    // Taken once and used as the centre of all four shots. If the camera followed the player, the
    // map itself would shift and nearly the whole picture would count as changed.
    const Engine::Vector2 start = player->Position();
    // Switched off for the bare shot, then on again with one frame run before the idle shot.
    object->SetActive(false);
    const Image mapOnly = shoot("characters_map_only.png", start);
    object->SetActive(true);
    harness.Step();
    const Image idle = shoot("characters_player_idle.png", start);

    keyboard.QueueKey(Key::D, true);
    harness.Step(20);
    const Image walking = shoot("characters_player_walking.png", start);
    // Releasing D and pressing W are queued together, so both are waiting before the next frame
    // runs and the player turns straight from right to up.
    keyboard.QueueKey(Key::D, false);
    keyboard.QueueKey(Key::W, true);
    harness.Step(12);
    const Image up = shoot("characters_player_up.png", start);

    // The player's cell (one unit around its feet, 48 pixels per unit) differs from the bare map.
    auto changed = [&](const Image& shot) {
        std::size_t count = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const auto a = shot.At(x, y);
                const auto b = mapOnly.At(x, y);
                // Sums the differences of the three colour channels and ignores alpha. Differences
                // of 0.05, 0.04 and 0.02 add up to 0.11 and count as a changed pixel; slight
                // rounding noise does not.
                count += (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) > 0.1f ? 1 : 0;
            }
        }
        return count;
    };
    // One cell is 48 by 48, or 2304 pixels, so 150 asks for roughly a fifteenth of it. The count
    // runs over the whole picture, which still finds the player after it has left the starting
    // cell.
    EXPECT_GT(changed(idle), 150u);
    EXPECT_GT(changed(walking), 150u);
    EXPECT_GT(changed(up), 150u);
    // At speed 2, 20 frames of 1/60 s cover at most about 0.67 units, so 0.4 leaves room for a
    // slow start. The later walk up does not add to x.
    EXPECT_GT(player->Position().x, start.x + 0.4f);
    TearDownPlayerScene(harness);
}

// The player beside the shelter map's exit to the birch grove, with the map's usable things placed:
// the exit's key prompt floats over the player's head, drawn over the character.
TEST(PlayerScreenshot, ExitKeyPromptOverThePlayerNearTheShelterExit) {
    TestSupport::FrameHarness harness(PlayerSceneHooks());
    PreparePlayerScene(harness, LoadedConfig(R"({"playerWalkingSpeed": 2, "playerRunningSpeed": 4})"));
    Engine::Ui::UiResources::SetRoot(std::filesystem::path(MAPS_SOURCE_DIR).parent_path());
    auto bus = std::make_shared<Services::EventBus>();
    harness.Project().BindInstance<Services::IEventBus>(bus);
    // The order is bind the bus, inject, run a frame, and publish the map event further down. The
    // component thus has its container and a first frame behind it when the event arrives.
    auto& triggers = Engine::Scene::GameObject::Create("LocationGameplay")
                         .AddComponent<Interactable::ShelterMapTriggers>();
    triggers.Inject(harness.Project());
    harness.Step();

    const auto text = ReadMapFile("shelter/shelter.tmx");
    ASSERT_TRUE(text);
    auto imported = std::make_shared<Engine::Tiled::ImportResult>(
        Engine::Tiled::ImportMap(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()),
                                 ReadMapFile, {}, "shelter"));
    auto tiles = std::make_shared<Engine::Tiled::MapTiles>(
        Engine::Tiled::BuildMapTiles(imported->map, ReadMapFile, imported->errors));
    auto* map = harness.Scenes().Instantiate(Engine::Tiled::MakeMapTemplate(imported, tiles));
    ASSERT_NE(map, nullptr);
    if (auto* bounds = Engine::Scene::GameObject::Find("camera_bounds")) {
        bounds->SetActive(false);
    }
    // The event carries a pointer to the map's root object, so it can be published only after the
    // map has been instantiated.
    bus->Publish(Events::MapLoadedEvent{map, "shelter", "shelter"});
    auto* exitObject = Engine::Scene::GameObject::Find("raid_exit_birch_grove");
    ASSERT_NE(exitObject, nullptr);
    auto* exit = exitObject->GetComponent<Shelter::RaidExitZone>();
    ASSERT_NE(exit, nullptr);

    // About 0.72 units from the exit: an exit at (10, -5) puts the player at (10.6, -5.4).
    const Engine::Vector3 near = exitObject->transform().Position() + Engine::Vector3(0.6f, -0.4f, 0.0f);
    auto* player = SpawnLocalPlayer(harness, near);
    ASSERT_NE(player, nullptr);
    // Tagged before the three frames in which the prompt has to appear.
    player->gameObject().SetTag(Shelter::RaidExitZone::PLAYER_TAG);
    harness.Step(3);
    Engine::Scene::GameObject* prompt = exit->promptIndicator.Get();
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(prompt->ActiveInHierarchy());

    Engine::Render::WindowDef def;
    def.headless = true;
    def.width = 64;
    def.height = 64;
    Engine::Render::Window window(def);
    // Centred one unit above the player's spawn point, to bring the space over its head towards
    // the middle.
    const Engine::Vector2 centre{near.x, near.y + 1.0f};
    const auto camera =
        Engine::Render::Camera2D::Showing({centre.x - 4.0f, centre.y - 3.0f, 8.0f, 6.0f}, 48.0f);
    auto shoot = [&](const char* name) {
        Engine::Render::RenderTarget target(window.GetRenderer(), camera.width, camera.height);
        window.GetRenderer().SetTarget(&target);
        window.GetRenderer().Clear({0.0f, 0.0f, 0.0f, 1.0f});
        Engine::Render::SceneRenderer::Draw(window.GetRenderer(), camera);
        window.GetRenderer().SetTarget(nullptr);
        target.SavePng((std::filesystem::current_path() / name).string());
        return target.ReadPixels();
    };
    const Image shown = shoot("shelter_exit_prompt.png");
    // No frame runs between the two shots, so neither animation nor the zone's own update can
    // change the picture; the difference comes from the prompt alone.
    prompt->SetActive(false);
    const Image hidden = shoot("shelter_exit_prompt_hidden.png");

    // The key cap (two thirds of a unit at 48 pixels per unit, scaled by the zone) changes its pixels.
    std::size_t changed = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const auto a = shown.At(x, y);
            const auto b = hidden.At(x, y);
            changed += (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) > 0.1f ? 1 : 0;
        }
    }
    // Unscaled, the cap is 32 by 32 pixels, 1024 in all, so the limit asks for about two fifths of
    // that.
    EXPECT_GT(changed, 400u);
    TearDownPlayerScene(harness);
}

}  // namespace
}  // namespace CharactersTest
