/*
 * Reports the build's version string and opens web addresses in the desktop's browser. OpenUrl
 * first has IsOpenableUrl check the address, then passes it to the current opener, which starts
 * xdg-open unless SetUrlOpener has put another in place. Failures at either stage go to the
 * console and come back as false.
 */
#include "engine/platform/Application.h"

#include "engine/core/Console.h"
#include "engine/core/Text.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#ifndef ENGINE_PLATFORM_APP_VERSION
#error "ENGINE_PLATFORM_APP_VERSION must be defined by the build"
#endif

// Passed to the spawn call so that the child inherits this process's environment.
extern char** environ;

namespace Engine::Platform {

namespace {

// The address as it may appear in a console line: control characters become '?'.
std::string Printable(std::string_view text) {
    std::string printable(text);
    for (char& c : printable) {
        // Without the unsigned cast, bytes from 0x80 up could be negative and pass for control
        // characters, turning UTF-8 text into question marks.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return printable;
}

// Runs xdg-open with the address as its only argument; the child is reaped in the background.
bool OpenWithXdgOpen(const std::string& url, std::string& error) {
    std::string program = "xdg-open";
    // The list must end with null. The address is one argument and no shell is involved, so
    // characters such as & or ; keep their plain meaning. The const_cast only satisfies the
    // signature.
    std::vector<char*> arguments{program.data(), const_cast<char*>(url.c_str()), nullptr};
    // The child gets standard input, output and error only: none of the client's sockets or files
    // stays open in it, whether or not it was opened close-on-exec.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t child = 0;
    // Returns the error number directly instead of setting errno. Zero means only that the child
    // was started, not that a page opened.
    const int result = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, arguments.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        error = "cannot start xdg-open: " + std::string(std::strerror(result));
        return false;
    }
    // Waiting here would block the caller, and not waiting at all would leave a zombie process.
    // The id is captured by value because the function returns before the thread ends; the loop
    // repeats a wait interrupted by a signal.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

Application::UrlOpener& CurrentOpener() {
    // Created on first use, so it is ready even when called during static initialisation.
    static Application::UrlOpener opener = OpenWithXdgOpen;
    return opener;
}

}  // namespace

std::string Application::Version() {
    return ENGINE_PLATFORM_APP_VERSION;
}

bool Application::IsOpenableUrl(std::string_view url, std::string& error) {
    std::size_t schemeLength = 0;
    if (Engine::Text::StartsWithIgnoreCase(url, "https://")) {
        schemeLength = 8;
    } else if (Engine::Text::StartsWithIgnoreCase(url, "http://")) {
        schemeLength = 7;
    } else {
        error = "only http and https addresses are opened";
        return false;
    }
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Stricter than Printable, as a space is refused too. Bytes from 0x80 up pass.
        if (byte <= 0x20 || byte == 0x7F) {
            error = "the address contains white space or control characters";
            return false;
        }
    }
    const std::string_view rest = url.substr(schemeLength);
    // When there is no path, query or fragment this is npos, and substr then takes the whole rest.
    const std::size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, hostEnd);
    const std::size_t at = authority.rfind('@');
    const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (host.empty() || host.front() == ':') {
        error = "the address has no host";
        return false;
    }
    return true;
}

bool Application::OpenUrl(std::string_view url) {
    std::string error;
    if (!IsOpenableUrl(url, error)) {
        Console::Error("OpenUrl refused '" + Printable(url) + "': " + error);
        return false;
    }
    const std::string address(url);
    // Works on a copy, so an opener that calls SetUrlOpener does not replace the function while it
    // runs.
    const UrlOpener opener = CurrentOpener();
    if (!opener(address, error)) {
        // The address can be printed as it is, because the check above has already refused control
        // characters.
        Console::Error("OpenUrl could not open '" + address + "': " + error);
        return false;
    }
    return true;
}

Application::UrlOpener Application::SetUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(CurrentOpener());
    // An empty opener restores xdg-open, so the stored one is not empty. The returned previous
    // opener lets a caller put it back later.
    CurrentOpener() = opener ? std::move(opener) : UrlOpener(OpenWithXdgOpen);
    return previous;
}

}  // namespace Engine::Platform
