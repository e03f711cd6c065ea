/*
 * Turns DebugGui calls into Dear ImGui calls, using a state kept per runtime that holds the target
 * overlay, which it does not own, and the frame's counters. Calls that draw go through Begin
 * first, which yields null without an overlay and otherwise makes sure a frame is running. The
 * overlay's Render later uses CloseOpenAreas to balance the areas and restart the counters.
 */
#include "engine/debugui/DebugGui.h"

#include "engine/core/Runtime.h"
#include "engine/debugui/DebugOverlay.h"

#include <imgui.h>

#include <string>

namespace Engine::DebugUi {

namespace {

struct DebugGuiState {
    DebugOverlay* overlay = nullptr;
    int openAreas = 0;
    int areasThisFrame = 0;  // names each area by its order in the frame
    int itemsThisFrame = 0;  // gives each button an id of its own, even with equal texts
};

DebugGuiState& State() {
    return Runtime::Current().Get<DebugGuiState>();
}

// The overlay with its frame started, or null without one.
DebugOverlay* Begin() {
    DebugGuiState& state = State();
    if (state.overlay == nullptr) {
        return nullptr;
    }
    state.overlay->EnsureFrame();
    return state.overlay;
}

}  // namespace

bool DebugGui::IsAvailable() {
    return State().overlay != nullptr;
}

void DebugGui::BeginArea(float x, float y, float width, float height) {
    if (Begin() == nullptr) {
        return;
    }
    DebugGuiState& state = State();
    // ImGui knows a window by its name and does not show text from ## on. The first area of a
    // frame is ##area0, so inserting an area ahead of others shifts their names.
    const std::string name = "##area" + std::to_string(state.areasThisFrame++);
    ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                       ImGuiWindowFlags_NoSavedSettings;
    ImGui::Begin(name.c_str(), nullptr, FLAGS);
    ++state.openAreas;
}

void DebugGui::EndArea() {
    DebugGuiState& state = State();
    // Ignores an EndArea without an open area, because ImGui::End must match an ImGui::Begin.
    if (state.overlay == nullptr || state.openAreas == 0) {
        return;
    }
    ImGui::End();
    --state.openAreas;
}

void DebugGui::Label(std::string_view text) {
    if (Begin() == nullptr) {
        return;
    }
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

void DebugGui::TextArea(std::string_view text) {
    if (Begin() == nullptr) {
        return;
    }
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
}

bool DebugGui::Button(std::string_view text) {
    if (Begin() == nullptr) {
        return false;
    }
    // ImGui matches a press to its release by id, so a button has to keep its place in the call
    // order until the click ends.
    ImGui::PushID(State().itemsThisFrame++);
    const bool clicked = ImGui::Button(std::string(text).c_str());
    ImGui::PopID();
    return clicked;
}

void DebugGui::SetOverlay(DebugOverlay* overlay) {
    // Drops the old counts as well, so no End is issued later for areas of the previous overlay.
    State() = DebugGuiState{};
    State().overlay = overlay;
}

void DebugGui::CloseOpenAreas() {
    DebugGuiState& state = State();
    for (; state.openAreas > 0; --state.openAreas) {
        ImGui::End();
    }
    state.areasThisFrame = 0;
    state.itemsThisFrame = 0;
}

}  // namespace Engine::DebugUi
