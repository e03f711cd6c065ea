#include "game/camera/WorldView.h"

#include "engine/physics2d/BoxCollider2D.h"
#include "engine/platform/Image.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureAsset.h"
#include "engine/render/Tile.h"
#include "engine/render/Window.h"
#include "engine/render2d/Tilemap.h"
#include "engine/render2d/TilemapRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/camera/CameraConfiner2D.h"
#include "game/camera/FollowCamera.h"
#include "game/camera/PixelPerfectCamera.h"
#include "tests/support/FrameHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using Engine::Color;
using Engine::Platform::Image;
using Engine::Scene::GameObject;

constexpr int COLUMNS = 8;
constexpr int ROWS = 6;

// The colour of map cell (x, y): red counts columns, green rows.
Color CellColour(int x, int y) {
    return {static_cast<float>(x + 1) * 30.0f / 255.0f, static_cast<float>(y + 1) * 40.0f / 255.0f,
            200.0f / 255.0f, 1.0f};
}

std::shared_ptr<Engine::Render::Tile> SolidTile(Color colour) {
    Image pixels;
    pixels.width = 4;
    pixels.height = 4;
    for (int i = 0; i < 16; ++i) {
        pixels.rgba.push_back(static_cast<std::uint8_t>(colour.r * 255.0f + 0.5f));
        pixels.rgba.push_back(static_cast<std::uint8_t>(colour.g * 255.0f + 0.5f));
        pixels.rgba.push_back(static_cast<std::uint8_t>(colour.b * 255.0f + 0.5f));
        pixels.rgba.push_back(255);
    }
    auto tile = std::make_shared<Engine::Render::Tile>();
    tile->sprite = std::make_shared<Engine::Render::Sprite>();
    tile->sprite->texture = std::make_shared<Engine::Render::TextureAsset>("cell", std::move(pixels));
    tile->sprite->rect = {0, 0, 4, 4};
    tile->sprite->pixelsPerUnit = 4;  // one world unit per cell
    tile->sprite->pivot = {0, 0};
    return tile;
}

bool Near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

// A map of 8 × 6 one-unit cells with the map's bounds as a box collider; a camera rig whose follow
// camera chases a target near the map's lower-left corner, confined to the bounds, zoomed to 32 pixels
// per unit; one 100 × 60 frame drawn through it.
class WorldView : public ::testing::Test {
protected:
    WorldView() {
        GameObject& map = GameObject::Create("map");
        auto& tilemap = map.AddComponent<Engine::Render::Tilemap>();
        map.AddComponent<Engine::Render::TilemapRenderer>();
        for (int y = 0; y < ROWS; ++y) {
            for (int x = 0; x < COLUMNS; ++x) {
                tilemap.SetTile({x, y, 0}, SolidTile(CellColour(x, y)));
            }
        }
        GameObject& bounds = GameObject::Create("camera_bounds");
        bounds.transform().SetPosition({COLUMNS * 0.5f, ROWS * 0.5f, 0.0f});
        boundsShape = &bounds.AddComponent<Engine::Physics::BoxCollider2D>();
        boundsShape->SetSize({static_cast<float>(COLUMNS), static_cast<float>(ROWS)});
        boundsShape->SetIsTrigger(true);

        target = &GameObject::Create("player");
        target->transform().SetPosition({0.3f, 0.2f, 0.0f});

        GameObject& rig = GameObject::Create("CameraRig");
        camera = &rig.AddComponent<Ui::Control::PixelPerfectCamera>();
        camera->SetAssetsPPU(32);
        GameObject& follow = GameObject::Create("FollowCamera", &rig.transform());
        follow.AddComponent<Ui::Control::FollowCamera>().SetFollow(&target->transform());
        confiner = &follow.AddComponent<Ui::Control::CameraConfiner2D>();
        harness.Step();  // the follow camera moves in the late update
    }

    Image Frame(const std::string& name) {
        Engine::Render::RenderTarget frame(window.GetRenderer(), 100, 60);
        window.GetRenderer().SetTarget(&frame);
        window.GetRenderer().Clear(CLEAR);
        drawn = Ui::Control::DrawWorld(window.GetRenderer());
        window.GetRenderer().SetTarget(nullptr);
        std::filesystem::create_directories(CAMERA_SCREENSHOT_DIR);
        frame.SavePng(std::string(CAMERA_SCREENSHOT_DIR) + "/" + name + ".png");
        return frame.ReadPixels();
    }

    static constexpr Color CLEAR{1.0f, 0.0f, 1.0f, 1.0f};
    TestSupport::FrameHarness harness;
    Engine::Render::Window window{[] {
        Engine::Render::WindowDef def;
        def.headless = true;
        def.width = 100;
        def.height = 60;
        return def;
    }()};
    Engine::Physics::BoxCollider2D* boundsShape = nullptr;
    GameObject* target = nullptr;
    Ui::Control::PixelPerfectCamera* camera = nullptr;
    Ui::Control::CameraConfiner2D* confiner = nullptr;
    std::size_t drawn = 0;
};

TEST_F(WorldView, ConfinedZoomedFrameShowsOnlyTheMapWithCellsOnWholePixels) {
    confiner->SetBoundingShape(boundsShape);
    const Image picture = Frame("world_through_camera");
    EXPECT_GT(drawn, 0u);
    // Pushed into the corner: the view shows [0, 3.125] x [0, 1.875], nothing beyond the map.
    EXPECT_EQ(picture.CountPixelsDifferentFrom(CLEAR, 8), 100u * 60u);
    EXPECT_TRUE(Near(picture.At(0, 59), CellColour(0, 0)));
    EXPECT_TRUE(Near(picture.At(99, 0), CellColour(3, 1)));
    // 32 pixels per cell, the cell edges on whole pixels: x = 1 at pixel 32, y = 1 above row 28.
    EXPECT_TRUE(Near(picture.At(31, 40), CellColour(0, 0)));
    EXPECT_TRUE(Near(picture.At(32, 40), CellColour(1, 0)));
    EXPECT_TRUE(Near(picture.At(64, 40), CellColour(2, 0)));
    EXPECT_TRUE(Near(picture.At(10, 28), CellColour(0, 0)));
    EXPECT_TRUE(Near(picture.At(10, 27), CellColour(0, 1)));
}

TEST_F(WorldView, WithoutABoundingShapeTheViewFollowsPastTheMapsEdge) {
    const Image picture = Frame("world_through_camera_free");
    // Centred on the target at (0.3, 0.2): the left and lower parts of the frame lie off the map.
    EXPECT_TRUE(Near(picture.At(0, 59), CLEAR));
    EXPECT_TRUE(Near(picture.At(99, 0), CellColour(1, 1)));
}

TEST_F(WorldView, NothingIsDrawnWithoutAnActiveCamera) {
    camera->gameObject().SetActive(false);
    const Image picture = Frame("world_without_camera");
    EXPECT_EQ(drawn, 0u);
    EXPECT_EQ(picture.CountPixelsDifferentFrom(CLEAR, 8), 0u);
}

}  // namespace
