/*
 * Keeps the screen's values in one ScreenState of the current engine runtime, which the setters
 * write and the getters read. Orientation and KeepsAwake are worked out at each call from the size
 * and the timeout, so they cannot fall out of step with them.
 */
#include "engine/platform/Screen.h"

#include "engine/core/Runtime.h"

#include <algorithm>

namespace Engine::Platform {

namespace {

constexpr int DEFAULT_WIDTH = 1280;
constexpr int DEFAULT_HEIGHT = 720;
constexpr float DEFAULT_DPI = 96.0f;

struct ScreenState {
    int width = DEFAULT_WIDTH;
    int height = DEFAULT_HEIGHT;
    Rect safeArea{0.0f, 0.0f, static_cast<float>(DEFAULT_WIDTH), static_cast<float>(DEFAULT_HEIGHT)};
    float dpi = DEFAULT_DPI;
    bool handheld = false;
    int sleepTimeout = Screen::SYSTEM_SETTING;
};

ScreenState& State() {
    return Engine::Runtime::Current().Get<ScreenState>();
}

}  // namespace

int Screen::Width() {
    return State().width;
}
int Screen::Height() {
    return State().height;
}
Rect Screen::SafeArea() {
    return State().safeArea;
}
float Screen::Dpi() {
    return State().dpi;
}

ScreenOrientation Screen::Orientation() {
    // A square screen, such as 800 x 800, counts as landscape.
    return State().height > State().width ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
}

bool Screen::IsHandheld() {
    return State().handheld;
}
int Screen::SleepTimeout() {
    return State().sleepTimeout;
}
bool Screen::KeepsAwake() {
    return State().sleepTimeout == NEVER_SLEEP;
}

void Screen::SetSize(int width, int height) {
    ScreenState& state = State();
    state.width = std::max(width, 0);
    state.height = std::max(height, 0);
    // Calling this again, even with an unchanged size, discards a safe area set before.
    state.safeArea = Rect{0.0f, 0.0f, static_cast<float>(state.width), static_cast<float>(state.height)};
}

void Screen::SetSafeArea(Rect safeArea) {
    // Stored as given, without clipping to the screen size.
    State().safeArea = safeArea;
}
void Screen::SetDpi(float dpi) {
    State().dpi = dpi;
}
void Screen::SetHandheld(bool handheld) {
    State().handheld = handheld;
}
void Screen::SetSleepTimeout(int timeout) {
    State().sleepTimeout = timeout;
}

}  // namespace Engine::Platform
