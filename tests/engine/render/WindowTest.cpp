#include "engine/render/Window.h"

#include "engine/core/Console.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace Engine::Render {
namespace {

const Color RED{1.0f, 0.0f, 0.0f, 1.0f};
const Color BLUE{0.0f, 0.0f, 1.0f, 1.0f};

WindowDef Headless(int width = 64, int height = 48) {
    WindowDef def;
    def.title = "test";
    def.width = width;
    def.height = height;
    def.headless = true;
    return def;
}

TEST(Window, HeadlessFrameIsDrawnAndReadBack) {
    Window window(Headless());
    EXPECT_EQ(window.Width(), 64);
    EXPECT_EQ(window.Height(), 48);
    window.BeginFrame(RED);
    window.GetRenderer().FillRect({10, 10, 5, 5}, BLUE);
    window.Present();

    const Image pixels = window.ReadPixels();
    ASSERT_EQ(pixels.width, 64);
    ASSERT_EQ(pixels.height, 48);
    EXPECT_EQ(pixels.At(0, 0), RED);
    EXPECT_EQ(pixels.At(12, 12), BLUE);
    EXPECT_EQ(pixels.CountPixelsDifferentFrom(RED), 25u);
}

TEST(Window, ScreenshotIsAPngOfTheFrame) {
    Window window(Headless(32, 16));
    window.BeginFrame(BLUE);
    window.GetRenderer().FillRect({0, 0, 16, 16}, RED);
    window.Present();
    const TestSupport::TempFolder folder;
    const auto path = folder.Path() / "screenshot.png";
    ASSERT_TRUE(window.SaveScreenshot(path.string()));

    const Image loaded = Image::LoadFromFile(path.string());
    ASSERT_EQ(loaded.width, 32);
    ASSERT_EQ(loaded.height, 16);
    EXPECT_EQ(loaded.At(3, 3), RED);
    EXPECT_EQ(loaded.At(20, 3), BLUE);
}

TEST(Window, ScreenshotToAnUnwritablePathFailsWithAnError) {
    Window window(Headless());
    window.BeginFrame();
    ConsoleCapture capture;
    EXPECT_FALSE(window.SaveScreenshot("/nonexistent-dir/x.png"));
    EXPECT_TRUE(capture.Contains("/nonexistent-dir/x.png"));
}

TEST(Window, QuitEventEndsPollingAndReachesListeners) {
    Window window(Headless());
    std::vector<EventType> heard;
    const auto id = window.AddEventListener([&heard](const Event& event) { heard.push_back(event.type); });
    EXPECT_TRUE(window.PollEvents());

    Event key;
    key.type = EventType::KeyDown;
    key.key = Key::A;
    window.InjectEvent(key);
    Event quit;
    quit.type = EventType::Quit;
    window.InjectEvent(quit);

    EXPECT_FALSE(window.PollEvents());
    EXPECT_FALSE(window.PollEvents());
    EXPECT_EQ(heard, (std::vector<EventType>{EventType::KeyDown, EventType::Quit}));

    window.RemoveEventListener(id);
    window.InjectEvent(key);
    EXPECT_EQ(heard.size(), 2u);
}

TEST(Window, ListenerRemovedDuringDeliveryDoesNotHearTheEvent) {
    Window window(Headless());
    int secondHeard = 0;
    Window::ListenerId second = 0;
    window.AddEventListener([&](const Event&) { window.RemoveEventListener(second); });
    second = window.AddEventListener([&](const Event&) { ++secondHeard; });
    window.InjectEvent(Event{});
    EXPECT_EQ(secondHeard, 0);
}

TEST(Window, HeadlessResizeKeepsTexturesAlive) {
    Window window(Headless(16, 16));
    Image red;
    red.width = 2;
    red.height = 2;
    red.rgba = std::vector<std::uint8_t>(16, 255);
    auto texture = Texture::FromImage(window.GetRenderer(), red);
    ASSERT_TRUE(texture);
    window.SetSize(40, 30);
    EXPECT_TRUE(texture->IsValid());
    window.BeginFrame(BLUE);
    window.GetRenderer().DrawTexture(*texture, {30, 20, 4, 4});
    const Image pixels = window.ReadPixels();
    EXPECT_EQ(pixels.width, 40);
    EXPECT_EQ(pixels.At(31, 21), (Color{1, 1, 1, 1}));
}

TEST(Texture, LoadsPngFromBytesAndFileAndReportsBadData) {
    Window window(Headless());
    Image source;
    source.width = 3;
    source.height = 2;
    source.rgba.assign(24, 0);
    source.rgba[0] = 255;
    source.rgba[3] = 255;
    const TestSupport::TempFolder folder;
    const auto path = folder.Path() / "texture.png";
    ASSERT_TRUE(source.SavePng(path.string()));

    auto fromFile = Texture::LoadFromFile(window.GetRenderer(), path.string());
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->Width(), 3);
    EXPECT_EQ(fromFile->Height(), 2);

    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto fromBytes = Texture::LoadFromBytes(window.GetRenderer(), bytes, "icon");
    ASSERT_TRUE(fromBytes);
    EXPECT_EQ(fromBytes->Width(), 3);

    ConsoleCapture capture;
    const std::vector<std::uint8_t> garbage{1, 2, 3, 4};
    EXPECT_FALSE(Texture::LoadFromBytes(window.GetRenderer(), garbage, "broken-icon"));
    EXPECT_TRUE(capture.Contains("broken-icon"));
    EXPECT_FALSE(Texture::LoadFromFile(window.GetRenderer(), "/no/such/file.png"));
    EXPECT_TRUE(capture.Contains("/no/such/file.png"));
}

TEST(Texture, OutlivingItsWindowIsHarmless) {
    std::shared_ptr<Texture> texture;
    {
        Window window(Headless());
        Image white{1, 1, {255, 255, 255, 255}};
        texture = Texture::FromImage(window.GetRenderer(), white);
        ASSERT_TRUE(texture->IsValid());
    }
    EXPECT_FALSE(texture->IsValid());
}

TEST(RenderTarget, DrawsOffscreenAndComposesIntoTheFrame) {
    Window window(Headless(20, 20));
    Renderer& renderer = window.GetRenderer();
    RenderTarget target(renderer, 8, 8);
    EXPECT_EQ(target.ReadPixels().CountOpaquePixels(), 0u);

    renderer.SetTarget(&target);
    EXPECT_EQ(renderer.OutputSize(), (Vector2Int{8, 8}));
    renderer.FillRect({0, 0, 4, 8}, RED);
    renderer.SetTarget(nullptr);

    const Image offscreen = target.ReadPixels();
    EXPECT_EQ(offscreen.CountOpaquePixels(), 32u);

    window.BeginFrame(BLUE);
    renderer.DrawTexture(*target.GetTexture(), {0, 0, 8, 8});
    const Image frame = window.ReadPixels();
    EXPECT_EQ(frame.At(1, 1), RED);
    EXPECT_EQ(frame.At(6, 1), BLUE);
}

TEST(Renderer, ClipRectanglesNest) {
    Window window(Headless(20, 20));
    Renderer& renderer = window.GetRenderer();
    window.BeginFrame(BLUE);
    renderer.PushClip({0, 0, 10, 10});
    renderer.PushClip({5, 5, 10, 10});
    renderer.FillRect({0, 0, 20, 20}, RED);
    renderer.PopClip();
    renderer.PopClip();
    const Image frame = window.ReadPixels();
    EXPECT_EQ(frame.CountPixelsDifferentFrom(BLUE), 25u);
    EXPECT_EQ(frame.At(7, 7), RED);
}

}  // namespace
}  // namespace Engine::Render
