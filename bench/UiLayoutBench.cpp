// Cost of the UI's style and layout passes for a screen-sized tree, and of one frame's drawing beside
// one full-screen opaque copy: a frame where a card lights up or a character is typed, drawn in part
// and drawn whole; the same over a translucent backdrop (blended, drawn whole every frame); a frame
// where nothing changed.
#include "bench/RatioReporter.h"
#include "engine/render/Fonts.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/StyleSheet.h"
#include "engine/ui/TextField.h"
#include "engine/ui/VisualElement.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace Engine::Ui;

const char* SHEET = R"(
.list { flex-direction: column; flex-grow: 1; padding: 8px; background-color: #101418; }
.card { flex-direction: row; margin: 4px; padding: 6px; background-color: #202530; border-radius: 6px; }
.card:hover, .card.lit { background-color: #303848; }
.card .title { flex-grow: 1; font-size: 16px; color: #ffffff; }
.card .date { font-size: 12px; color: #a0a0a0; }
.card Button { width: 80px; }
)";

// The same colours a shade short of opaque.
const char* TRANSLUCENT_SHEET = R"(
.list { background-color: rgba(16, 20, 24, 0.99); }
.card { background-color: rgba(32, 37, 48, 0.99); }
)";

// A list of cards, each a row of a title, a date and a button: about four elements per card.
std::shared_ptr<VisualElement> MakeTree(int cards, bool translucent = false) {
    auto root = std::make_shared<VisualElement>();
    root->AddStyleSheet(StyleSheet::Parse(SHEET, "bench.uss").sheet);
    if (translucent) {
        root->AddStyleSheet(StyleSheet::Parse(TRANSLUCENT_SHEET, "translucent.uss").sheet);
    }
    auto list = std::make_shared<VisualElement>();
    list->AddToClassList("list");
    root->Add(list);
    for (int i = 0; i < cards; ++i) {
        auto card = std::make_shared<VisualElement>();
        card->AddToClassList("card");
        auto title = std::make_shared<Label>("Новость номер " + std::to_string(i));
        title->AddToClassList("title");
        auto date = std::make_shared<Label>("12.03.2025");
        date->AddToClassList("date");
        card->Add(title);
        card->Add(date);
        card->Add(std::make_shared<Button>("Читать"));
        list->Add(card);
    }
    return root;
}

// Restyle and relayout of the whole tree, as after a class change.
void BM_StyleAndLayout(benchmark::State& state) {
    Panel panel;
    auto root = MakeTree(static_cast<int>(state.range(0)));
    panel.AddDocumentRoot(root, 0);
    panel.Update(1280, 720);
    for (auto _ : state) {
        root->ToggleInClassList("tick");
        panel.Update(1280, 720);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}
BENCHMARK(BM_StyleAndLayout)->Arg(10)->Arg(100)->Arg(400);

// Layout alone, as after a text change.
void BM_LayoutOnly(benchmark::State& state) {
    Panel panel;
    auto root = MakeTree(static_cast<int>(state.range(0)));
    panel.AddDocumentRoot(root, 0);
    panel.Update(1280, 720);
    auto first = root->Q<Label>({}, "title");
    int counter = 0;
    for (auto _ : state) {
        first->SetText("Новость " + std::to_string(++counter));
        panel.Update(1280, 720);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}
BENCHMARK(BM_LayoutOnly)->Arg(10)->Arg(100)->Arg(400);

// What changes between two frames of a drawing benchmark.
enum class Change {
    None,    // nothing: the frame is a copy of the last drawing
    Hover,   // one card lights up and goes dark again, as under a passing pointer
    Typing,  // a character typed into a focused field, then erased
};

// Drawing one frame into a headless window (software renderer), as the application does: update,
// then draw. A changed frame draws again only the parts that changed, unless whole is set: then it
// draws the whole tree, as every changed frame did before.
void RenderFrame(benchmark::State& state, bool translucent, Change change, bool whole = false) {
    Engine::Render::Window window({"bench", 1280, 720, true});
    Panel panel;
    auto root = MakeTree(static_cast<int>(state.range(0)), translucent);
    auto field = std::make_shared<TextField>();
    field->SetValueWithoutNotify("Имя игрока");
    root->Q<VisualElement>({}, "list")->Insert(0, field);
    panel.AddDocumentRoot(root, 0);
    const auto cards = root->Query<VisualElement>({}, "card");
    auto card = cards[cards.size() / 2];
    panel.Update(1280, 720);
    field->Focus();
    bool lit = false;
    for (auto _ : state) {
        lit = !lit;
        if (change == Change::Hover) {
            card->EnableInClassList("lit", lit);
        } else if (change == Change::Typing) {
            Engine::Render::Event event;
            event.type = lit ? Engine::Render::EventType::TextInput : Engine::Render::EventType::KeyDown;
            event.text = "ы";
            event.key = Engine::Render::Key::Backspace;
            panel.HandleEvent(event);
        }
        if (whole) {
            panel.MarkFullRepaint();
        }
        panel.Update(1280, 720);
        window.BeginFrame();
        panel.Render(window.GetRenderer());
        window.Present();
    }
    state.counters["redrawn"] = panel.LastRepaintShare();
}

void BM_RenderFrameHover(benchmark::State& state) {
    RenderFrame(state, false, Change::Hover);
}
BENCHMARK(BM_RenderFrameHover)->Arg(10)->Arg(40);

void BM_RenderFrameHoverWhole(benchmark::State& state) {
    RenderFrame(state, false, Change::Hover, true);
}
BENCHMARK(BM_RenderFrameHoverWhole)->Arg(10)->Arg(40);

void BM_RenderFrameTyping(benchmark::State& state) {
    RenderFrame(state, false, Change::Typing);
}
BENCHMARK(BM_RenderFrameTyping)->Arg(40);

void BM_RenderFrameTypingWhole(benchmark::State& state) {
    RenderFrame(state, false, Change::Typing, true);
}
BENCHMARK(BM_RenderFrameTypingWhole)->Arg(40);

void BM_RenderFrameTranslucent(benchmark::State& state) {
    RenderFrame(state, true, Change::Hover);
}
BENCHMARK(BM_RenderFrameTranslucent)->Arg(10)->Arg(40);

void BM_RenderFrameUnchanged(benchmark::State& state) {
    RenderFrame(state, false, Change::None);
}
BENCHMARK(BM_RenderFrameUnchanged)->Arg(10)->Arg(40);

// The floor a changed frame is measured against: one opaque picture the size of the screen.
void BM_FullScreenOpaqueCopy(benchmark::State& state) {
    Engine::Render::Window window({"bench", 1280, 720, true});
    Engine::Platform::Image picture;
    picture.width = 1280;
    picture.height = 720;
    picture.rgba.assign(static_cast<std::size_t>(1280 * 720 * 4), 255);
    const auto texture = Engine::Render::Texture::FromImage(window.GetRenderer(), picture);
    for (auto _ : state) {
        window.BeginFrame();
        window.GetRenderer().DrawTexture(*texture, {0, 0, 1280, 720});
        window.Present();
    }
}
BENCHMARK(BM_FullScreenOpaqueCopy);

// Wrapping one long word (server text without spaces) into lines: the time per byte should stay flat
// from 1 KB to 100 KB.
void BM_WrapLongWord(benchmark::State& state) {
    const std::string word(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Engine::Render::Fonts::WrapLines(word, 14, Engine::Render::FontStyle::Normal, 300));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WrapLongWord)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

int main(int argc, char** argv) {
    return Bench::RunWithRatios(argc, argv,
                                {{"BM_RenderFrameHover/40", "BM_FullScreenOpaqueCopy"},
                                 {"BM_RenderFrameTyping/40", "BM_FullScreenOpaqueCopy"},
                                 {"BM_RenderFrameHoverWhole/40", "BM_RenderFrameHover/40"},
                                 {"BM_RenderFrameTypingWhole/40", "BM_RenderFrameTyping/40"},
                                 {"BM_RenderFrameHoverWhole/40", "BM_FullScreenOpaqueCopy"},
                                 {"BM_RenderFrameUnchanged/40", "BM_FullScreenOpaqueCopy"},
                                 {"BM_RenderFrameTranslucent/40", "BM_RenderFrameHoverWhole/40"},
                                 {"BM_RenderFrameTranslucent/40", "BM_FullScreenOpaqueCopy"}});
}
