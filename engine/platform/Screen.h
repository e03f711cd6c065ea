#pragma once
#include "engine/core/Math.h"

namespace Engine::Platform {

enum class ScreenOrientation { Landscape, Portrait };

// The screen as the game sees it: size in pixels, the safe area (the part not covered by notches or
// rounded corners, in pixels, x from the left and y from the bottom), density, whether the device is
// handheld, and how long the screen may stay on without input. The window layer writes these values;
// game code reads them. Defaults: 1280 x 720, the whole screen safe, 96 dpi, not handheld, the system's
// sleep setting. The values belong to the engine runtime. Main thread only.
class Screen final {
public:
    // Values of SleepTimeout(): never dim or sleep; follow the system's setting. Positive values are seconds.
    static constexpr int NEVER_SLEEP = -1;
    static constexpr int SYSTEM_SETTING = -2;

    static int Width();
    static int Height();
    static Rect SafeArea();
    static float Dpi();
    // Portrait exactly when the screen is taller than wide.
    static ScreenOrientation Orientation();
    // A phone or tablet. Never true for this desktop build unless set.
    static bool IsHandheld();
    static int SleepTimeout();
    // Whether the screen is to be kept on (SleepTimeout() is NEVER_SLEEP); the window layer turns the
    // screen saver off while this holds.
    static bool KeepsAwake();

    // A new size also makes the whole screen the safe area; set a smaller one afterwards.
    // Sizes below 0 are taken as 0.
    static void SetSize(int width, int height);
    static void SetSafeArea(Rect safeArea);
    static void SetDpi(float dpi);
    static void SetHandheld(bool handheld);
    static void SetSleepTimeout(int timeout);
};

}  // namespace Engine::Platform
