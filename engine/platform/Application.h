#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace Engine::Platform {

// The running application: its version and the system's open-URL call.
class Application final {
public:
    // Hands a checked address to the system; false with error set when that failed.
    using UrlOpener = std::function<bool(const std::string& url, std::string& error)>;

    // The version of this build, as the build system names it ("0.1.0").
    static std::string Version();

    // Opens an http or https address in the system's browser. Any other address (another scheme, no
    // host, white space or control characters) is refused: false and a console error, as is a failure
    // of the system call. The address goes to the opener as one argument, never through a shell.
    static bool OpenUrl(std::string_view url);

    // Whether OpenUrl would accept url; error tells why not.
    static bool IsOpenableUrl(std::string_view url, std::string& error);

    // Replaces the system call that OpenUrl uses (tests record instead of starting a browser) and
    // returns the previous one. Null restores the default, which runs xdg-open. Main thread only.
    static UrlOpener SetUrlOpener(UrlOpener opener);
};

}  // namespace Engine::Platform
