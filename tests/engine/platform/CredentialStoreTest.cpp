/*
 * Checks that a credential store stays usable without a backend, reports a failing one, and never
 * lets the secret's text reach the console or a file. Two tests make opening fail, one through an
 * injected opener and one through a dead bus address, and expect storage in memory with a single
 * warning. The third puts a store directly on a backend that fails and expects one error line for
 * each call.
 */
#include "engine/platform/CredentialStore.h"

#include "engine/core/Console.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/platform/Preferences.h"
#include "tests/engine/platform/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Engine::Platform::CredentialStore;
using Engine::Platform::ICredentialBackend;
using PlatformTests::ScopedEnvironment;
using TestSupport::TempFolder;

// Long and unlike the other texts used here, so a match in a file or a console line points to a
// leak.
constexpr const char* SECRET = "bearer-9f2c7d41e6a8";

// Every file below folder whose bytes contain text.
std::vector<std::filesystem::path> FilesContaining(const std::filesystem::path& folder,
                                                   const std::string& text) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Directories are skipped and the bytes are searched as they are, so only a plain copy of
        // the text is found, not an encoded one.
        if (entry.is_regular_file() && TempFolder::ReadText(entry.path()).find(text) != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// A backend whose every call fails, with an error text of its own.
class FailingBackend final : public ICredentialBackend {
public:
    // Sets the error text along with the empty result; the last test looks for that text on the
    // console.
    std::optional<std::string> Get(std::string_view, std::string& error) override {
        error = "service locked";
        return std::nullopt;
    }
    bool Set(std::string_view, std::string_view, std::string& error) override {
        error = "service locked";
        return false;
    }
    bool Delete(std::string_view, std::string& error) override {
        error = "service locked";
        return false;
    }
    bool IsPersistent() const override { return true; }
};

TEST(CredentialStore, WithoutSecretServiceKeepsSecretsInMemoryAfterOneWarning) {
    TempFolder folder;
    // The path is static state shared by the whole process, so the test sets it before opening the
    // store and resets it at the end.
    Engine::Platform::PersistentDataPath::Set(folder.Path());
    // Must exist before the store is opened, or the warning would be missed.
    Engine::ConsoleCapture console;

    // A null backend tells Open that there is no service; the text put in error has to turn up in
    // the warning.
    std::shared_ptr<CredentialStore> store = CredentialStore::Open([](std::string& error) {
        error = "no session bus";
        return std::unique_ptr<ICredentialBackend>();
    });
    ASSERT_TRUE(store->Set("metaserver.token", SECRET));
    EXPECT_EQ(store->Get("metaserver.token"), SECRET);
    EXPECT_EQ(store->Get("missing"), std::nullopt);
    // Whatever else writes to the data folder meanwhile, the secret never reaches a file.
    Engine::Platform::Preferences preferences(Engine::Platform::PersistentDataPath::Get() / "prefs.json");
    preferences.SetString("metaserver.userId", "42");
    // Puts an ordinary file into the data folder, so the search below has something to read.
    preferences.Save();
    ASSERT_TRUE(store->Delete("metaserver.token"));
    EXPECT_EQ(store->Get("metaserver.token"), std::nullopt);
    EXPECT_TRUE(store->Delete("metaserver.token")) << "removing a missing secret is no failure";

    EXPECT_FALSE(store->IsPersistent());
    // One line for the whole sequence: later calls do not repeat the warning, and neither looking
    // up nor deleting a missing entry reports anything.
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].level, Engine::ConsoleLevel::Warning);
    EXPECT_TRUE(console.Contains("no session bus"));
    EXPECT_TRUE(console.Contains("will not persist"));
    EXPECT_FALSE(console.Contains(SECRET));
    EXPECT_TRUE(FilesContaining(folder.Path(), SECRET).empty());
    Engine::Platform::PersistentDataPath::Set({});
}

TEST(CredentialStore, DefaultStoreWithoutSessionBusFallsBackToMemory) {
    TempFolder folder;
    // Names a socket path inside the fresh folder where nothing listens, so connecting fails even
    // on a machine with a running session bus.
    ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder.Path() / "no-bus").string());
    // Home and data folder both point into the temporary folder, so a file written below either
    // one lands where the search looks.
    ScopedEnvironment home("HOME", folder.Path().string());
    ScopedEnvironment dataHome("XDG_DATA_HOME", (folder.Path() / "data").string());
    Engine::ConsoleCapture console;

    std::shared_ptr<CredentialStore> store = CredentialStore::OpenDefault();
    ASSERT_TRUE(store->Set("metaserver.token", SECRET));
    EXPECT_EQ(store->Get("metaserver.token"), SECRET);

    EXPECT_FALSE(store->IsPersistent());
    // Counts only the matching text, so other console lines do not disturb this test.
    EXPECT_EQ(console.Count("will not persist"), 1u);
    EXPECT_FALSE(console.Contains(SECRET));
    EXPECT_TRUE(FilesContaining(folder.Path(), SECRET).empty());
}

TEST(CredentialStore, BackendFailuresNameTheEntryButNeverTheSecret) {
    Engine::ConsoleCapture console;
    // Built with the constructor instead of Open, so no fallback takes place and the failures of
    // the backend come through.
    CredentialStore store(std::make_unique<FailingBackend>());

    EXPECT_FALSE(store.Set("metaserver.token", SECRET));
    EXPECT_EQ(store.Get("metaserver.token"), std::nullopt);
    EXPECT_FALSE(store.Delete("metaserver.token"));

    // One line each for Set, Get and Delete; a failed Get must be reported although its result
    // looks like that of a missing entry.
    ASSERT_EQ(console.Lines().size(), 3u);
    for (const Engine::ConsoleLine& line : console.Lines()) {
        EXPECT_EQ(line.level, Engine::ConsoleLevel::Error);
        EXPECT_NE(line.text.find("'metaserver.token'"), std::string::npos) << line.text;
        EXPECT_NE(line.text.find("service locked"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(SECRET), std::string::npos) << line.text;
    }
}

}  // namespace
