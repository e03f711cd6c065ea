/*
 * Routes a window's events to the UI panels and runs their per-frame passes. The constructor
 * registers a listener that captures this object and the destructor removes it, so the window must
 * outlive the runtime. Events walk the panels from the top down, and a press is remembered so that
 * its release can return to the same panel.
 */
#include "engine/ui/UiRuntime.h"

#include "engine/render/Window.h"
#include "engine/ui/Panel.h"

#include <algorithm>

namespace Engine::Ui {

UiRuntime::UiRuntime(Render::Window& targetWindow) : window(targetWindow) {
    listenerId = window.AddEventListener([this](const Render::Event& event) { HandleEvent(event); });
}

UiRuntime::~UiRuntime() {
    window.RemoveEventListener(listenerId);
}

void UiRuntime::Update() {
    for (Panel* panel : Panel::All()) {
        // The size is read anew on each call, so a resized window takes effect at the next Update.
        panel->Update(window.Width(), window.Height());
    }
}

void UiRuntime::Render() {
    for (Panel* panel : Panel::All()) {
        panel->Render(window.GetRenderer());
    }
}

bool UiRuntime::HandleEvent(const Render::Event& event) {
    std::vector<Panel*> panels = Panel::All();
    std::reverse(panels.begin(), panels.end());  // top first
    // Searches a fresh panel list and compares addresses without dereferencing, so it may be asked
    // about a panel that a handler has destroyed.
    const auto alive = [](Panel* panel) {
        const auto all = Panel::All();
        return std::find(all.begin(), all.end(), panel) != all.end();
    };
    switch (event.type) {
        case Render::EventType::MouseMove: {
            bool over = false;
            for (Panel* panel : panels) {
                // Only the top panel under the pointer hovers; the ones below see no element there.
                if (!over) {
                    over = panel->HandleEvent(event);
                } else {
                    Render::Event away = event;
                    away.x = away.y = -1e9f;
                    panel->HandleEvent(away);
                }
            }
            pointerOverUi = over;
            return over;
        }
        case Render::EventType::MouseButtonDown:
        case Render::EventType::MouseWheel:
            for (Panel* panel : panels) {
                if (panel->HandleEvent(event)) {
                    if (event.type == Render::EventType::MouseButtonDown) {
                        pressPanel = panel;
                        // One keyboard focus for the whole UI.
                        for (Panel* other : panels) {
                            // Handling the press, or clearing another panel's focus, can run code
                            // that destroys panels, hence the check before each call.
                            if (other != panel && alive(other)) {
                                other->SetFocus(nullptr);
                            }
                        }
                    }
                    pointerOverUi = true;
                    return true;
                }
            }
            pointerOverUi = false;
            return false;
        case Render::EventType::MouseButtonUp: {
            Panel* pressed = pressPanel;
            // Cleared before dispatch, so one press claims one release. A press in one panel
            // released over another still ends in the first, whose answer is final even when
            // false.
            pressPanel = nullptr;
            if (pressed != nullptr && alive(pressed)) {
                return pressed->HandleEvent(event);
            }
            for (Panel* panel : panels) {
                if (panel->HandleEvent(event)) {
                    return true;
                }
            }
            return false;
        }
        case Render::EventType::KeyDown:
        case Render::EventType::KeyUp:
        case Render::EventType::TextInput:
            for (Panel* panel : panels) {
                if (panel->FocusedElement() != nullptr) {
                    // The topmost panel with a focused element decides alone; if it declines the
                    // key, lower panels are not asked.
                    return panel->HandleEvent(event);
                }
            }
            return false;
        default:
            return false;
    }
}

}  // namespace Engine::Ui
