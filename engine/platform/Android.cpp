/*
 * Stands in for the Android calls where there is no Android: the two status queries return fixed
 * values, and the others throw an error that names the Android method.
 */
#include "engine/platform/Android.h"

namespace Engine::Platform {

namespace {

// Being noreturn, it lets callers with a return type end without a return statement.
[[noreturn]] void NotAvailable(const char* call) {
    throw PlatformNotAvailableError(std::string(call) + " is not available on this platform");
}

}  // namespace

bool Android::IsAvailable() {
    return false;
}

int Android::SdkInt() {
    return 0;
}

std::string Android::PackageName() {
    NotAvailable("Context.getPackageName");
}

bool Android::CanRequestPackageInstalls() {
    NotAvailable("PackageManager.canRequestPackageInstalls");
}

void Android::StartActivity(const AndroidIntent& /*intent*/) {
    NotAvailable("Activity.startActivity");
}

std::string Android::GetUriForFile(const std::string& /*authority*/, const std::filesystem::path& /*file*/) {
    NotAvailable("FileProvider.getUriForFile");
}

}  // namespace Engine::Platform
