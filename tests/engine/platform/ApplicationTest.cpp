/*
 * Checks which addresses OpenUrl hands to the system and what it writes to the console when it
 * refuses one or the call fails. All tests but the last swap the process-wide opener for a
 * recorder, so no browser starts and the exact strings can be compared. The last one keeps the
 * real opener, puts its own xdg-open first on PATH and waits for the file that script writes.
 */
#include "engine/core/Console.h"
#include "engine/platform/Application.h"
#include "tests/engine/platform/ScopedEnvironment.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <string>
#include <vector>

namespace {

using Engine::Platform::Application;

// Replaces the system's open-URL call with a recorder for one test.
class RecordedOpener {
public:
    explicit RecordedOpener(bool succeed = true) {
        // The callback keeps a pointer to this object, so the object must stay at one address
        // while installed; that is why copying is deleted below.
        previous = Application::SetUrlOpener([this, succeed](const std::string& url, std::string& error) {
            opened.push_back(url);
            if (!succeed) {
                error = "no browser";
            }
            return succeed;
        });
    }
    // Runs before opened is destroyed, so no callback can reach a dead list. Nested recorders must
    // end in reverse order for the right opener to come back.
    ~RecordedOpener() { Application::SetUrlOpener(previous); }
    RecordedOpener(const RecordedOpener&) = delete;
    RecordedOpener& operator=(const RecordedOpener&) = delete;

    std::vector<std::string> opened;

private:
    Application::UrlOpener previous;
};

class OpenableUrl : public ::testing::TestWithParam<std::string> {};

TEST_P(OpenableUrl, IsHandedToTheSystemUnchanged) {
    RecordedOpener opener;
    EXPECT_TRUE(Application::OpenUrl(GetParam()));
    EXPECT_EQ(opener.opened, std::vector<std::string>{GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenableUrl,
                         ::testing::Values("https://example.org/downloads/client.apk",
                                           "http://127.0.0.1:8080/a?b=c#d", "HTTPS://Example.org",
                                           "https://user@host/path"),
                         TestSupport::ByText{});

class RefusedUrl : public ::testing::TestWithParam<std::string> {};

TEST_P(RefusedUrl, IsNeverHandedToTheSystem) {
    RecordedOpener opener;
    Engine::ConsoleCapture console;
    EXPECT_FALSE(Application::OpenUrl(GetParam()));
    EXPECT_TRUE(opener.opened.empty());
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].level, Engine::ConsoleLevel::Error);
    EXPECT_TRUE(console.Contains("OpenUrl refused")) << console.Lines()[0].text;
    // An address with a line break, such as the "\nrm" case, must not split the message into two
    // console lines.
    EXPECT_EQ(console.Lines()[0].text.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedUrl,
                         ::testing::Values("", "file:///etc/passwd", "ftp://example.org/file",
                                           "javascript:alert(1)", "--help", "example.org", "https://",
                                           "https:///path", "http://:80/", "https://user@/x",
                                           "https://exa mple.org", "https://example.org/\nrm",
                                           "httpx://example.org"),
                         TestSupport::ByText{});

TEST(Application, RefusedSchemeIsExplainedOnTheConsole) {
    RecordedOpener opener;
    Engine::ConsoleCapture console;
    Application::OpenUrl("file:///etc/passwd");
    EXPECT_TRUE(console.Contains("only http and https addresses are opened"));
}

TEST(Application, FailureOfTheSystemCallIsReported) {
    RecordedOpener opener(false);
    Engine::ConsoleCapture console;
    EXPECT_FALSE(Application::OpenUrl("https://example.org"));
    EXPECT_TRUE(console.Contains("no browser"));
}

TEST(Application, TheBrowserIsStartedWithoutTheClientsOtherDescriptors) {
    // A stand-in xdg-open that reports whether a descriptor of this process reached it.
    TestSupport::TempFolder folder;
    const std::filesystem::path report = folder.Path() / "report";
    {
        // The inner scope closes the file, so the script is complete before it can be started. The
        // script writes under a ".part" name and then renames, so the report appears with its text
        // already in it.
        std::ofstream script(folder.Path() / "xdg-open");
        script
            << "#!/bin/sh\n"
               "if [ -e /proc/$$/fd/$PROBE_FD ]; then echo open; else echo closed; fi > \"$PROBE_OUT.part\"\n"
               "mv \"$PROBE_OUT.part\" \"$PROBE_OUT\"\n";
    }
    std::filesystem::permissions(folder.Path() / "xdg-open", std::filesystem::perms::owner_all);
    // A descriptor opened without close-on-exec, as a library's socket may be; above any the shell uses.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // F_DUPFD gives the lowest free number from 200 up, and the copy has close-on-exec cleared, so
    // it would survive into a child unless the opener prevents that.
    const int probe = ::fcntl(pipeEnds[0], F_DUPFD, 200);
    ASSERT_GE(probe, 200);
    const char* path = ::getenv("PATH");
    // The old search path stays behind the folder because the script still has to find mv.
    PlatformTests::ScopedEnvironment searchPath(
        "PATH", folder.Path().string() + ":" + (path ? path : "/usr/bin:/bin"));
    PlatformTests::ScopedEnvironment probeFd("PROBE_FD", std::to_string(probe));
    PlatformTests::ScopedEnvironment probeOut("PROBE_OUT", report.string());

    ASSERT_TRUE(Application::OpenUrl("https://example.org/"));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The report may arrive after OpenUrl has returned, hence the polling. If the deadline passes,
    // answer stays empty and the comparison below fails.
    while (!std::filesystem::exists(report) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(report);
    std::string answer;
    std::getline(in, answer);
    EXPECT_EQ(answer, "closed");
    ::close(probe);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

}  // namespace
