/*
 * Runs the ImGui context behind DebugGui and feeds it the window's input. Events arrive through a
 * listener and are only gathered in members; EnsureFrame hands them to ImGui when the first
 * DebugGui call of a frame comes in. Render closes that frame and draws it, and frameOpen links
 * the two, so repeated calls to either do nothing extra. Input that arrives while nobody describes
 * a frame waits for the next one.
 */
#include "engine/debugui/DebugOverlay.h"

#include "engine/core/Console.h"
#include "engine/debugui/DebugGui.h"
#include "engine/render/Fonts.h"
#include "engine/render/Window.h"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace Engine::DebugUi {

namespace {

// ImGui counts left, right, middle, which differs from the order of MouseButton, so the value
// cannot be cast. The result also indexes the three-element button arrays, and -1 marks a button
// to ignore.
int ButtonIndex(Events::MouseButton button) {
    switch (button) {
        case Events::MouseButton::Left:
            return 0;
        case Events::MouseButton::Right:
            return 1;
        case Events::MouseButton::Middle:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

DebugOverlay::DebugOverlay(Render::Window& targetWindow, std::string fontFile, float fontPixelSize)
    : window(targetWindow) {
    if (ImGui::GetCurrentContext() != nullptr) {
        throw std::logic_error("A debug overlay already exists");
    }
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the overlay's layout is the code's; nothing is written to the working folder
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();

    if (fontFile.empty()) {
        fontFile = Render::Fonts::Files().regular;
    }
    std::error_code error;
    ImFont* font = nullptr;
    // The error_code overload reports a bad path as false instead of throwing. The test comes
    // first because ImGui's loader asserts on a file it cannot open.
    if (std::filesystem::is_regular_file(fontFile, error)) {
        font = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), fontPixelSize, nullptr,
                                            io.Fonts->GetGlyphRangesCyrillic());
    }
    if (font == nullptr) {
        Console::Warning("[DebugOverlay] Cannot open the font " + fontFile + "; Latin text only");
        io.Fonts->AddFontDefault();
    }

    // Headless windows have no platform window: the overlay then keeps its own time step and size.
    if (window.NativeWindow() != nullptr) {
        platformBackend = ImGui_ImplSDL2_InitForSDLRenderer(window.NativeWindow());
    }
    // A constructor that throws gets no destructor call, so whatever has been started by here is
    // undone by hand.
    if (!ImGui_ImplSDLRenderer_Init(window.NativeRenderer())) {
        if (platformBackend) {
            ImGui_ImplSDL2_Shutdown();
        }
        ImGui::DestroyContext();
        throw std::runtime_error("Cannot start the debug overlay's renderer");
    }
    // Comes after the last step that throws on a failed start, so such a failure leaves no
    // listener and no DebugGui target pointing at a dead object.
    listenerId = window.AddEventListener([this](const Events::Event& event) { HandleEvent(event); });
    DebugGui::SetOverlay(this);
}

DebugOverlay::~DebugOverlay() {
    // Cuts off new calls and events first. The backends shut down before the context goes, since
    // they keep their data in it.
    DebugGui::SetOverlay(nullptr);
    window.RemoveEventListener(listenerId);
    if (frameOpen) {
        ImGui::EndFrame();
    }
    ImGui_ImplSDLRenderer_Shutdown();
    if (platformBackend) {
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext();
}

void DebugOverlay::HandleEvent(const Events::Event& event) {
    switch (event.type) {
        case Events::EventType::MouseMove:
            pointerX = event.x;
            pointerY = event.y;
            break;
        case Events::EventType::MouseButtonDown:
        case Events::EventType::MouseButtonUp: {
            pointerX = event.x;
            pointerY = event.y;
            const int index = ButtonIndex(event.button);
            if (index >= 0) {
                const bool down = event.type == Events::EventType::MouseButtonDown;
                buttonsHeld[index] = down;
                // Stays set until a frame reads it, even if the release arrives first.
                buttonsPressed[index] = buttonsPressed[index] || down;
            }
            break;
        }
        case Events::EventType::MouseWheel:
            wheelX += event.wheelX;
            wheelY += event.wheelY;
            break;
        case Events::EventType::TextInput:
            typedText += event.text;
            break;
        default:
            break;
    }
}

void DebugOverlay::EnsureFrame() {
    if (frameOpen) {
        return;
    }
    ImGui_ImplSDLRenderer_NewFrame();
    if (platformBackend) {
        ImGui_ImplSDL2_NewFrame();  // time step and mouse cursor
    }
    // Written after the platform backend's NewFrame, so these values replace the ones it set, and
    // before ImGui::NewFrame, which reads them.
    ImGuiIO& io = ImGui::GetIO();
    // Everything is in output pixels, as the window's events are.
    io.DisplaySize = ImVec2(static_cast<float>(window.Width()), static_cast<float>(window.Height()));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    // ImGui requires a positive time step; without a platform backend each frame counts as 1/60 s.
    if (!platformBackend || io.DeltaTime <= 0.0f) {
        io.DeltaTime = 1.0f / 60.0f;
    }
    io.MousePos = ImVec2(pointerX, pointerY);
    for (std::size_t i = 0; i < buttonsHeld.size(); ++i) {
        // For a press and release between two frames, held is false but pressed is true: this
        // frame sees the button down, the next sees it up, and the click completes there.
        io.MouseDown[i] = buttonsHeld[i] || buttonsPressed[i];
        buttonsPressed[i] = false;
    }
    io.MouseWheelH = wheelX;
    io.MouseWheel = wheelY;
    wheelX = wheelY = 0.0f;
    if (!typedText.empty()) {
        io.AddInputCharactersUTF8(typedText.c_str());
        typedText.clear();
    }
    ImGui::NewFrame();
    frameOpen = true;
}

void DebugOverlay::Render() {
    if (!frameOpen) {
        return;
    }
    // ImGui needs each Begin matched by an End before the frame is rendered.
    DebugGui::CloseOpenAreas();
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    frameOpen = false;
}

bool DebugOverlay::WantsPointer() const {
    // ImGui works this flag out in NewFrame, so the answer dates from the last frame started.
    return ImGui::GetIO().WantCaptureMouse;
}

}  // namespace Engine::DebugUi
