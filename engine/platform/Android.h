#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>

namespace Engine::Platform {

// Thrown by a platform call that this platform does not have.
class PlatformNotAvailableError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An Android intent: what to do (action), on what (data URI, MIME type), with which flags.
struct AndroidIntent {
    std::string action;
    std::string data;
    std::string type;
    int flags = 0;
};

// The Android calls of the in-app update, with the system's constants. This build runs on no Android
// device: IsAvailable() is false, SdkInt() is 0, and every other call throws PlatformNotAvailableError
// ("... is not available on this platform") without side effects.
class Android final {
public:
    static constexpr const char* ACTION_VIEW = "android.intent.action.VIEW";
    static constexpr const char* ACTION_MANAGE_UNKNOWN_APP_SOURCES =
        "android.settings.MANAGE_UNKNOWN_APP_SOURCES";
    static constexpr int FLAG_ACTIVITY_NEW_TASK = 0x10000000;
    static constexpr int FLAG_GRANT_READ_URI_PERMISSION = 0x00000001;

    static bool IsAvailable();
    // android.os.Build.VERSION.SDK_INT; 0 where there is no Android API.
    static int SdkInt();
    // Context.getPackageName() of the current activity.
    static std::string PackageName();
    // PackageManager.canRequestPackageInstalls() of the current activity's package manager.
    static bool CanRequestPackageInstalls();
    // Activity.startActivity(intent) on the current activity.
    static void StartActivity(const AndroidIntent& intent);
    // FileProvider.getUriForFile(activity, authority, file): the content URI that shares file.
    static std::string GetUriForFile(const std::string& authority, const std::filesystem::path& file);
};

}  // namespace Engine::Platform
