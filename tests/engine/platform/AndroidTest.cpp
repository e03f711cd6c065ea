/*
 * Checks what the Android calls do on a platform without Android: availability is false, the SDK
 * level is 0, and the remaining calls throw an error that says so.
 */
#include "engine/platform/Android.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::Platform::Android;
using Engine::Platform::AndroidIntent;
using Engine::Platform::PlatformNotAvailableError;

// Takes a plain function pointer, so only lambdas without captures fit; an exception of another
// type passes through and fails the test.
void ExpectNotAvailable(void (*call)()) {
    try {
        call();
        ADD_FAILURE() << "the call did not throw";
    } catch (const PlatformNotAvailableError& error) {
        EXPECT_NE(std::string(error.what()).find("is not available on this platform"), std::string::npos);
    }
}

TEST(Android, CallsReportThatThisPlatformHasNoAndroid) {
    EXPECT_FALSE(Android::IsAvailable());
    EXPECT_EQ(Android::SdkInt(), 0);
    ExpectNotAvailable([] { Android::PackageName(); });
    ExpectNotAvailable([] { Android::CanRequestPackageInstalls(); });
    ExpectNotAvailable([] {
        Android::StartActivity(AndroidIntent{Android::ACTION_VIEW, "content://x", "", 0});
    });
    ExpectNotAvailable([] { Android::GetUriForFile("package.fileprovider", "/tmp/update.apk"); });
}

}  // namespace
