/*
 * Checks the static screen state: its starting values, and how a change of size or sleep timeout
 * shows in the safe area, orientation and wake flag.
 */
#include "engine/core/Runtime.h"
#include "engine/platform/Screen.h"

#include <gtest/gtest.h>

namespace {

using Engine::Rect;
using Engine::Platform::Screen;
using Engine::Platform::ScreenOrientation;

class ScreenTest : public ::testing::Test {
protected:
    Engine::Runtime runtime;
};

TEST_F(ScreenTest, StartsAsALandscapeDesktopWithTheWholeScreenSafe) {
    EXPECT_EQ(Screen::Width(), 1280);
    EXPECT_EQ(Screen::Height(), 720);
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 1280, 720}));
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Landscape);
    EXPECT_FALSE(Screen::IsHandheld());
    EXPECT_FALSE(Screen::KeepsAwake());
}

TEST_F(ScreenTest, NewSizeMakesTheWholeScreenSafeAgain) {
    Screen::SetSize(2340, 1080);
    // The rectangle is x, y, width, height: 80 + 2260 = 2340, so a strip of 80 pixels on the left
    // is unsafe. The next SetSize must discard it, since it no longer fits the turned screen.
    Screen::SetSafeArea(Rect{80, 0, 2260, 1080});
    Screen::SetSize(1080, 2340);
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 1080, 2340}));
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait);
    Screen::SetSize(1000, 1000);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Landscape) << "a square screen is not portrait";
}

TEST_F(ScreenTest, NeverSleepKeepsTheScreenAwake) {
    Screen::SetSleepTimeout(Screen::NEVER_SLEEP);
    EXPECT_TRUE(Screen::KeepsAwake());
    Screen::SetSleepTimeout(Screen::SYSTEM_SETTING);
    EXPECT_FALSE(Screen::KeepsAwake());
}

}  // namespace
