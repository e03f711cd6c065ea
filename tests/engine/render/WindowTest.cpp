/*
 * Checks the window, textures, offscreen targets and renderer together by drawing into headless
 * windows and comparing the pixels read back. A frame starts with BeginFrame, which clears to a
 * colour, then takes draws through the window's renderer, and ReadPixels copies the result out. A
 * texture is made for one renderer and stops being valid when its window goes. Further tests
 * follow injected events through listeners and polling, and check what a DrawRecord gathers.
 */
#include "engine/render/Window.h"

#include "engine/core/Console.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace Engine::Render {
namespace {

using Platform::Image;
using Platform::PngEncoding;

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

TEST(Window, ScreenshotIsAPngOfTheFrameInEitherEncoding) {
    Window window(Headless(32, 16));
    window.BeginFrame(BLUE);
    window.GetRenderer().FillRect({0, 0, 16, 16}, RED);
    window.GetRenderer().FillRect({20, 2, 5, 9}, Color{0.25f, 0.5f, 0.75f, 0.5f});
    window.Present();
    const Image frame = window.ReadPixels();
    const TestSupport::TempFolder folder;
    for (const auto& [encoding, name] :
         {std::pair{PngEncoding::Small, "small.png"}, std::pair{PngEncoding::Fast, "fast.png"}}) {
        const auto path = folder.Path() / name;
        ASSERT_TRUE(window.SaveScreenshot(path.string(), encoding)) << name;
        const Image loaded = Image::LoadFromFile(path.string());
        ASSERT_EQ(loaded.width, 32) << name;
        ASSERT_EQ(loaded.height, 16) << name;
        EXPECT_EQ(loaded.rgba, frame.rgba) << name;
        EXPECT_EQ(loaded.At(3, 3), RED) << name;
    }
}

TEST(Window, ScreenshotToAnUnwritablePathFailsWithAnError) {
    Window window(Headless());
    window.BeginFrame();
    for (const PngEncoding encoding : {PngEncoding::Small, PngEncoding::Fast}) {
        // A fresh capture for each encoding, so the first one's error can't pass for the second's.
        ConsoleCapture capture;
        EXPECT_FALSE(window.SaveScreenshot("/nonexistent-dir/x.png", encoding));
        EXPECT_TRUE(capture.Contains("/nonexistent-dir/x.png"));
    }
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
    // The id is captured by reference because it is assigned only after this listener is added.
    // This one is registered first, and removing the other in the middle of delivery must take
    // effect for the same event.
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
    // 2 x 2 pixels of 4 bytes, all 255: opaque white, which is what the last check looks for.
    red.rgba = std::vector<std::uint8_t>(16, 255);
    auto texture = Texture::FromImage(window.GetRenderer(), red);
    ASSERT_TRUE(texture);
    window.SetSize(40, 30);
    EXPECT_TRUE(texture->IsValid());
    window.BeginFrame(BLUE);
    // (30, 20) lies outside the old 16 x 16 frame, so this shows both the new size and the
    // surviving texture at work.
    window.GetRenderer().DrawTexture(*texture, {30, 20, 4, 4});
    const Image pixels = window.ReadPixels();
    EXPECT_EQ(pixels.width, 40);
    EXPECT_EQ(pixels.At(31, 21), (Color{1, 1, 1, 1}));
}

// A 4 × 8 picture of distinct colours, every pixel opaque.
Image Gradient() {
    Image image;
    image.width = 4;
    image.height = 8;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The values stay within a byte: red reaches 40 + 150 = 190, green 20 + 210 = 230, and
            // blue falls to 220 - 39 - 119 = 62.
            image.rgba.insert(image.rgba.end(),
                              {static_cast<std::uint8_t>(40 + 50 * x), static_cast<std::uint8_t>(20 + 30 * y),
                               static_cast<std::uint8_t>(220 - 13 * x - 17 * y), 255});
        }
    }
    return image;
}

// Raw bytes allow exact comparison without the float colours of At. Rows follow one another at 4
// bytes a pixel, so (1, 1) in a 4-wide image starts at byte 20. The caller keeps x and y inside
// the image; nothing is checked here.
std::array<std::uint8_t, 4> PixelAt(const Image& image, int x, int y) {
    const auto at = static_cast<std::size_t>((y * image.width + x) * 4);
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

// An opaque texture at full alpha is copied rather than blended. Beside it, the same picture with one
// see-through pixel outside the drawn part takes the blending path: the two must land as the same
// pixels however they are drawn, and what needs blending (that pixel, a faded tint) must still get it.
TEST(Texture, OpaqueTextureLandsAsTheBlendedOneWouldAndTranslucentDrawsStillBlend) {
    Window window(Headless(64, 64));
    Renderer& renderer = window.GetRenderer();
    const Color background{0.2f, 0.4f, 0.6f, 1.0f};
    const Image opaque = Gradient();
    Image holed = opaque;
    holed.rgba.back() = 0;  // the bottom-right pixel lets the frame show through
    const auto copied = Texture::FromImage(renderer, opaque);
    const auto blended = Texture::FromImage(renderer, holed);
    ASSERT_TRUE(copied && blended);

    struct Draw {
        const char* name;
        PixelRect destination;
        DrawOptions options;
    };
    DrawOptions top;
    // Only the upper four rows are drawn, so the hole in row 7 stays out of the comparison while
    // its texture still counts as translucent.
    top.source = PixelRect{0, 0, 4, 4};
    DrawOptions mirrored = top;
    mirrored.flipX = true;
    DrawOptions turned = top;
    turned.angleDegrees = 90.0f;
    DrawOptions tinted = top;
    tinted.tint = {0.5f, 1.0f, 0.75f, 1.0f};
    const std::vector<Draw> draws{{"AsIs", {0, 0, 4, 4}, top},
                                  {"DoubledAndMirrored", {0, 0, 8, 8}, mirrored},
                                  {"Turned", {0, 0, 4, 4}, turned},
                                  {"ColourTinted", {0, 0, 4, 4}, tinted}};
    for (const Draw& draw : draws) {
        window.BeginFrame(background);
        PixelRect right = draw.destination;
        // The blended copy goes 32 pixels to the right, and the loops compare the two 32 x 32
        // squares pixel by pixel; the largest destination, 8 x 8, fits well inside.
        right.x += 32;
        renderer.DrawTexture(*copied, draw.destination, draw.options);
        renderer.DrawTexture(*blended, right, draw.options);
        const Image frame = window.ReadPixels();
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(PixelAt(frame, x, y), PixelAt(frame, x + 32, y))
                    << draw.name << " at " << x << "," << y;
            }
        }
    }

    window.BeginFrame(background);
    DrawOptions faded;
    faded.tint = {1.0f, 1.0f, 1.0f, 0.5f};
    renderer.DrawTexture(*copied, {0, 0, 4, 8}, faded);
    renderer.DrawTexture(*blended, {8, 0, 4, 8});
    const Image frame = window.ReadPixels();
    const auto source = PixelAt(opaque, 1, 1);
    // Half of the picture and half of the background: red is (90 + 51) / 2 = 70.5, blue (190 +
    // 153) / 2 = 171.5, within 2 for rounding.
    EXPECT_NEAR(PixelAt(frame, 1, 1)[0], (source[0] + 0.2 * 255) / 2, 2);
    EXPECT_NEAR(PixelAt(frame, 1, 1)[2], (source[2] + 0.6 * 255) / 2, 2);
    // Column 11 is column 3 of the picture drawn at 8, and row 7 is its last: the transparent
    // pixel. Nothing was drawn at (63, 63).
    EXPECT_EQ(PixelAt(frame, 11, 7), PixelAt(frame, 63, 63));  // the background, not the picture
    EXPECT_EQ(PixelAt(frame, 9, 1), source);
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
    // Bad data gives an empty result, not an exception, and the name passed in is what identifies
    // it in the console.
    EXPECT_FALSE(Texture::LoadFromBytes(window.GetRenderer(), garbage, "broken-icon"));
    EXPECT_TRUE(capture.Contains("broken-icon"));
    EXPECT_FALSE(Texture::LoadFromFile(window.GetRenderer(), "/no/such/file.png"));
    EXPECT_TRUE(capture.Contains("/no/such/file.png"));
}

TEST(Texture, OutlivingItsWindowIsHarmless) {
    // Declared outside the scope, so this pointer keeps the texture object alive after the window
    // and its renderer are gone; IsValid then reports the loss.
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
    // A new target starts fully transparent, which lets its undrawn half show the frame later on.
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

// Opaque colours are filled without blending: they must cover what is under them exactly, and a
// translucent colour drawn after them must still mix with it.
TEST(Renderer, OpaqueFillsCoverAndTranslucentFillsStillMix) {
    Window window(Headless(32, 32));
    Renderer& renderer = window.GetRenderer();
    window.BeginFrame(Color{0.2f, 0.4f, 0.6f, 1.0f});
    const Color opaque{0.8f, 0.3f, 0.1f, 1.0f};
    renderer.FillRect({0, 0, 16, 16}, opaque);
    const float radii[4] = {4, 4, 4, 4};
    renderer.FillRoundedRect({16, 0, 16, 16}, radii, opaque);
    renderer.FillRect({8, 8, 16, 16}, Color{1.0f, 1.0f, 1.0f, 0.5f});
    const Image frame = window.ReadPixels();

    // 0.8, 0.3 and 0.1 times 255 are 204, 76.5 and 25.5, rounded to 204, 77 and 26.
    const std::array<std::uint8_t, 4> covered{204, 77, 26, 255};
    EXPECT_EQ(PixelAt(frame, 2, 2), covered);
    EXPECT_EQ(PixelAt(frame, 24, 4), covered);
    EXPECT_EQ(PixelAt(frame, 16, 0), (std::array<std::uint8_t, 4>{51, 102, 153, 255}));  // a rounded corner
    // (10, 10) lies under both the opaque fill and the half-transparent white: red is (204 + 255)
    // / 2 = 229.5.
    const auto mixed = PixelAt(frame, 10, 10);
    EXPECT_NEAR(mixed[0], (204 + 255) / 2.0, 2);
    EXPECT_NEAR(mixed[2], (26 + 255) / 2.0, 2);
    EXPECT_EQ(mixed[3], 255);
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
    // The two clips share x and y from 5 to 10, so the fill of the whole frame leaves 5 x 5 = 25
    // red pixels. The inner clip narrows the outer one; replacing it would give 100.
    EXPECT_EQ(frame.CountPixelsDifferentFrom(BLUE), 25u);
    EXPECT_EQ(frame.At(7, 7), RED);
}

// A record gathers where calls may draw (within the clip) and a digest of them; a dry run records the
// same and draws nothing.
TEST(Renderer, RecordGathersBoundsAndDigestAndADryRunDrawsNothing) {
    Window window(Headless(32, 32));
    Renderer& renderer = window.GetRenderer();
    Image picture;
    picture.width = picture.height = 2;
    picture.rgba.assign(16, 255);
    const auto texture = Texture::FromImage(renderer, picture);
    // Runs one fixed series of calls between starting and ending a record, so two runs with the
    // same colour and size must give the same digest. Passing false for pixels makes it a dry run.
    // Record(nullptr) detaches the record before the caller reads it.
    auto draw = [&](DrawRecord& record, bool pixels, Color color, float size) {
        renderer.Record(&record, pixels);
        renderer.PushClip({0, 0, 20, 32});
        renderer.FillRect({4.5f, 4, 6, 6}, color);
        renderer.DrawTexture(*texture, {14, 20, size, size});
        renderer.PopClip();
        renderer.Record(nullptr);
    };
    window.BeginFrame(BLUE);
    DrawRecord dry;
    draw(dry, false, RED, 2);
    EXPECT_EQ(window.ReadPixels().CountPixelsDifferentFrom(BLUE), 0u);
    DrawRecord drawn;
    draw(drawn, true, RED, 2);
    const Image frame = window.ReadPixels();
    EXPECT_EQ(frame.At(6, 6), RED);
    EXPECT_EQ(frame.At(15, 21), (Color{1, 1, 1, 1}));

    EXPECT_EQ(dry.digest, drawn.digest);
    EXPECT_EQ(dry.bounds, drawn.bounds);
    // The rectangle from 4.5 to 10.5 touches columns 4 and 10 in part, so the bounds must reach
    // out to whole pixels; (15, 21) is the picture's last pixel.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{4, 4}, {10, 9}, {15, 21}}) {
        EXPECT_TRUE(drawn.bounds.Contains(static_cast<float>(x), static_cast<float>(y))) << x << ", " << y;
    }
    EXPECT_LE(drawn.bounds.Right(), 20.0f);  // the clip
    // The 2 x 2 picture was drawn at its own size, so nothing counts as stretched; the 8 x 8 draw
    // further down does.
    EXPECT_TRUE(drawn.stretched.empty());

    DrawRecord recoloured;
    draw(recoloured, false, BLUE, 2);
    EXPECT_NE(recoloured.digest, drawn.digest);
    DrawRecord stretched;
    draw(stretched, false, RED, 8);
    ASSERT_EQ(stretched.stretched.size(), 1u);
    // 14 + 8 = 22 is cut to the clip's edge at 20. Downwards nothing is cut, so row 27, the last
    // of the eight from 20, is still inside.
    EXPECT_EQ(stretched.stretched[0].Right(), 20.0f);  // the picture as far as the clip lets it draw
    EXPECT_TRUE(stretched.stretched[0].Contains(14, 27));
}

}  // namespace
}  // namespace Engine::Render
