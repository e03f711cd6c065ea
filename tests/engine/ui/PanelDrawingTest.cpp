#include "engine/render/RenderTarget.h"
#include "engine/render/Window.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/StyleSheet.h"
#include "engine/ui/VisualElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Engine::Ui {
namespace {

// A screen of a backdrop, a card and a line of text; the backdrop is opaque unless translucent.
struct Screen {
    explicit Screen(bool translucent) {
        const std::string sheet = std::string(".backdrop { flex-grow: 1; padding: 8px; background-color: ") +
                                  (translucent ? "rgba(16, 20, 24, 0.5)" : "#101418") +
                                  "; }\n.card { height: 20px; background-color: #3050a0; }\n"
                                  ".card.lit { background-color: #a05030; }\n"
                                  "Label { color: #ffffff; font-size: 14px; }\n"
                                  ".picture { width: 8px; height: 8px; }\n";
        root->AddStyleSheet(StyleSheet::Parse(sheet, "screen.uss").sheet);
        backdrop->AddToClassList("backdrop");
        card->AddToClassList("card");
        backdrop->Add(card);
        backdrop->Add(label);
        root->Add(backdrop);
        panel.AddDocumentRoot(root, 0);
    }

    // One frame as the application draws it: the world beneath, then the panel.
    Platform::Image Frame(Render::Window& window, Color world) {
        panel.Update(window.Width(), window.Height());
        window.BeginFrame(world);
        panel.Render(window.GetRenderer());
        window.Present();
        return window.ReadPixels();
    }

    Panel panel;
    std::shared_ptr<VisualElement> root = std::make_shared<VisualElement>();
    std::shared_ptr<VisualElement> backdrop = std::make_shared<VisualElement>();
    std::shared_ptr<VisualElement> card = std::make_shared<VisualElement>();
    std::shared_ptr<Label> label = std::make_shared<Label>("first");
};

Render::WindowDef Headless() {
    Render::WindowDef def;
    def.width = 96;
    def.height = 64;
    def.headless = true;
    return def;
}

const Color RED{1.0f, 0.0f, 0.0f, 1.0f};
const Color GREEN{0.0f, 1.0f, 0.0f, 1.0f};

// A panel with an opaque backdrop is drawn once and then copied while nothing changes: the copies
// must be the drawing, and every change must show in the next frame as a fresh panel draws it.
TEST(PanelDrawing, UnchangedFramesRepeatTheDrawingAndChangesShowAtOnce) {
    Render::Window window(Headless());
    Screen screen(false);
    const Platform::Image first = screen.Frame(window, RED);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(screen.Frame(window, frame % 2 == 0 ? GREEN : RED).rgba, first.rgba) << "frame " << frame;
    }

    screen.label->SetText("second");
    screen.card->AddToClassList("lit");
    const Platform::Image changed = screen.Frame(window, GREEN);
    EXPECT_NE(changed.rgba, first.rgba);
    Screen fresh(false);
    fresh.label->SetText("second");
    fresh.card->AddToClassList("lit");
    Render::Window other(Headless());
    EXPECT_EQ(fresh.Frame(other, RED).rgba, changed.rgba);
    EXPECT_EQ(screen.Frame(window, RED).rgba, changed.rgba);

    window.SetSize(120, 80);
    const Platform::Image resized = screen.Frame(window, RED);
    ASSERT_EQ(resized.width, 120);
    EXPECT_EQ(resized.CountPixelsDifferentFrom(RED, 0),
              resized.rgba.size() / 4);  // the backdrop covers it all
}

// Through a translucent backdrop the world beneath shows, and it changes every frame.
TEST(PanelDrawing, TranslucentPanelShowsTheWorldOfEachFrame) {
    Render::Window window(Headless());
    Screen screen(true);
    const Platform::Image overRed = screen.Frame(window, RED);
    const Platform::Image overGreen = screen.Frame(window, GREEN);
    EXPECT_NE(overRed.At(2, 60), overGreen.At(2, 60));
    EXPECT_EQ(screen.Frame(window, RED).rgba, overRed.rgba);
}

// A picture given as a texture may be drawn into by its owner every frame: it is never cached.
TEST(PanelDrawing, LiveTextureIsDrawnAsItIsNow) {
    Render::Window window(Headless());
    Screen screen(false);
    auto picture = std::make_shared<Image>();
    picture->AddToClassList("picture");
    Render::RenderTarget target(window.GetRenderer(), 2, 2);
    picture->SetImage(Background::FromTexture(target.GetTexture()));
    screen.backdrop->Add(picture);
    (void)screen.Frame(window, RED);
    (void)screen.Frame(window, RED);

    window.GetRenderer().SetTarget(&target);
    window.GetRenderer().Clear(GREEN);
    window.GetRenderer().SetTarget(nullptr);
    const Platform::Image frame = screen.Frame(window, RED);
    EXPECT_EQ(frame.rgba.size() / 4 - frame.CountPixelsDifferentFrom(GREEN, 0), 64u);  // the 8 × 8 picture
}

}  // namespace
}  // namespace Engine::Ui
