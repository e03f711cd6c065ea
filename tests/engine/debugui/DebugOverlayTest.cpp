/*
 * Draws the immediate-mode debug interface into a headless window and checks the result through
 * pixels, click counts and availability. A test describes its widgets inside Frame, which runs
 * them between the start of the window's frame and the overlay's render, then presents. Mouse
 * input is injected into the window and takes effect in the frames drawn afterwards. The DebugGui
 * calls are free functions that depend on a live overlay, so the fixture keeps one that a test can
 * destroy early.
 */
#include "engine/debugui/DebugOverlay.h"

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/debugui/DebugGui.h"
#include "engine/render/Window.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

namespace Engine::DebugUi {
namespace {

// The channels are 51/255 and 102/255, values that eight-bit pixels hold without rounding, which
// suits the exact comparisons below.
const Color BACKGROUND{0.2f, 0.4f, 0.2f, 1.0f};

Render::WindowDef Headless() {
    Render::WindowDef def;
    def.width = 400;
    def.height = 450;
    def.headless = true;
    return def;
}

class DebugOverlayTest : public ::testing::Test {
protected:
    // One frame: what the callers describe, drawn over a plain background.
    void Frame(const std::function<void()>& describe) {
        // The order matters: the background is cleared first, the widgets are described next, and
        // the overlay has to draw before the frame is presented.
        window.BeginFrame(BACKGROUND);
        describe();
        overlay->Render();
        window.Present();
    }

    void Mouse(Events::EventType type, float x, float y) {
        Events::Event event;
        event.type = type;
        event.x = x;
        event.y = y;
        event.button = Events::MouseButton::Left;
        window.InjectEvent(event);
    }

    // An area holding one button near its top-left corner; how many frames saw it clicked.
    int clicks = 0;
    void ButtonFrame() {
        Frame([this] {
            DebugGui::BeginArea(10, 10, 200, 100);
            clicks += DebugGui::Button("Force Save Shelter") ? 1 : 0;
            DebugGui::EndArea();
        });
    }

    // Members are destroyed in reverse order, so the overlay goes before the window it was built
    // on, and the runtime outlives both.
    Runtime runtime;
    Render::Window window{Headless()};
    std::unique_ptr<DebugOverlay> overlay = std::make_unique<DebugOverlay>(window);
};

// The area starts at (10, 10) and measures 300 by 400, so it ends at (310, 410). The first two
// samples lie inside it; the other three lie before its corner, past its far corner and to its
// right.
TEST_F(DebugOverlayTest, DrawsItsAreaOverTheFrameAndNothingElse) {
    Frame([] {
        DebugGui::BeginArea(10, 10, 300, 400);
        DebugGui::Label("=== Shelter Debug ===");
        DebugGui::TextArea(
            "=== Статус убежища ===\nShelterBootLoader: Активен\nShelterCatalog: 3 объектов\n");
        DebugGui::Button("Show Raid Zones");
        DebugGui::Button("Force Save Shelter");
        DebugGui::EndArea();
    });
    const Platform::Image pixels = window.ReadPixels();
    EXPECT_NE(pixels.At(20, 20), BACKGROUND);
    EXPECT_NE(pixels.At(300, 400), BACKGROUND);
    EXPECT_EQ(pixels.At(5, 5), BACKGROUND);
    EXPECT_EQ(pixels.At(320, 420), BACKGROUND);
    EXPECT_EQ(pixels.At(390, 200), BACKGROUND);

    const auto folder = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(folder);
    window.SaveScreenshot((folder / "DebugOverlay.png").string(), Engine::Platform::PngEncoding::Fast);
}

TEST_F(DebugOverlayTest, FontHasTheCyrillicGlyphs) {
    Frame([] { DebugGui::Label("Убежище"); });
    for (const char32_t letter : {U'У', U'б', U'ж', U'Ё', U'я'}) {
        // The lookup without fallback gives null for a missing glyph, where the ordinary one would
        // return a substitute and hide the gap.
        EXPECT_NE(ImGui::GetFont()->FindGlyphNoFallback(static_cast<ImWchar>(letter)), nullptr)
            << static_cast<unsigned>(letter);
    }
}

TEST_F(DebugOverlayTest, ButtonIsClickedOnceWhenPressedAndReleasedOverIt) {
    Mouse(Events::EventType::MouseMove, 40, 28);
    ButtonFrame();
    Mouse(Events::EventType::MouseButtonDown, 40, 28);
    ButtonFrame();
    // The press alone does not count; the click is reported after the release.
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(overlay->WantsPointer());
    Mouse(Events::EventType::MouseButtonUp, 40, 28);
    ButtonFrame();
    // The extra frame shows that one release is not reported twice.
    ButtonFrame();
    EXPECT_EQ(clicks, 1);

    // Pressed and released between two frames: still one click.
    Mouse(Events::EventType::MouseButtonDown, 40, 28);
    Mouse(Events::EventType::MouseButtonUp, 40, 28);
    ButtonFrame();
    ButtonFrame();
    EXPECT_EQ(clicks, 2);
}

TEST_F(DebugOverlayTest, PressOutsideTheButtonClicksNothing) {
    // The area covers (10, 10) to (210, 110): the first point is outside it, the second inside it
    // but off the button.
    for (const auto& [x, y] : {std::pair{300.0f, 300.0f}, std::pair{150.0f, 80.0f}}) {
        Mouse(Events::EventType::MouseMove, x, y);
        ButtonFrame();
        Mouse(Events::EventType::MouseButtonDown, x, y);
        ButtonFrame();
        Mouse(Events::EventType::MouseButtonUp, x, y);
        ButtonFrame();
    }
    EXPECT_EQ(clicks, 0);
}

TEST_F(DebugOverlayTest, WithoutAnOverlayTheCallsDoNothing) {
    EXPECT_TRUE(DebugGui::IsAvailable());
    // Destroying the overlay is what makes the interface unavailable; the window goes on working.
    overlay.reset();
    EXPECT_FALSE(DebugGui::IsAvailable());
    window.BeginFrame(BACKGROUND);
    DebugGui::BeginArea(10, 10, 300, 400);
    DebugGui::Label("x");
    EXPECT_FALSE(DebugGui::Button("Force Save Shelter"));
    DebugGui::EndArea();
    window.Present();
    EXPECT_EQ(window.ReadPixels().CountPixelsDifferentFrom(BACKGROUND), 0u);
}

TEST_F(DebugOverlayTest, AnAreaLeftOpenIsClosedByTheRender) {
    Frame([] {
        DebugGui::BeginArea(10, 10, 100, 100);
        DebugGui::Label("open");
    });
    // A second, properly closed area shows that the unclosed one left nothing behind that blocks
    // the next frame.
    Frame([] {
        DebugGui::BeginArea(10, 10, 100, 100);
        DebugGui::EndArea();
    });
    EXPECT_NE(window.ReadPixels().At(20, 20), BACKGROUND);
}

}  // namespace
}  // namespace Engine::DebugUi
