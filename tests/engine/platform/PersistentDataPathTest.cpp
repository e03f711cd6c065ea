/*
 * Checks how the data folder is picked and made: an explicitly set path wins, otherwise the
 * environment decides. Set only stores the choice, while Get creates the folder and returns it.
 * The choice is shared by the whole process, so the fixture clears it after each test.
 */
#include "engine/platform/PersistentDataPath.h"

#include "engine/core/Console.h"
#include "tests/engine/platform/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Engine::Platform::PersistentDataPath;
using PlatformTests::ScopedEnvironment;
using TestSupport::TempFolder;

class PersistentDataPathTest : public ::testing::Test {
protected:
    ~PersistentDataPathTest() override { PersistentDataPath::Set({}); }

    TempFolder folder;
};

TEST_F(PersistentDataPathTest, ChosenFolderIsCreatedForItsOwnerOnFirstUse) {
    const std::filesystem::path chosen = folder.Path() / "nested" / "data";
    PersistentDataPath::Set(chosen);
    EXPECT_FALSE(std::filesystem::exists(chosen));

    EXPECT_EQ(PersistentDataPath::Get(), chosen);
    ASSERT_TRUE(std::filesystem::is_directory(chosen));
    struct stat status {};
    ASSERT_EQ(::stat(chosen.c_str(), &status), 0);
    // The mask keeps the nine permission bits: read, write and search for the owner, nothing for
    // group or others.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(PersistentDataPathTest, DefaultFollowsXdgDataHomeThenHome) {
    ScopedEnvironment home("HOME", folder.Path().string());
    {
        ScopedEnvironment dataHome("XDG_DATA_HOME", (folder.Path() / "xdg").string());
        EXPECT_EQ(PersistentDataPath::Get(), folder.Path() / "xdg" / "survival-client");
        EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "xdg" / "survival-client"));
    }
    {
        // A relative value counts as unset, so the path falls back to .local/share under HOME.
        ScopedEnvironment dataHome("XDG_DATA_HOME", "relative/is/ignored");
        EXPECT_EQ(PersistentDataPath::Default(), folder.Path() / ".local" / "share" / "survival-client");
    }
    ScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(PersistentDataPath::Get(), folder.Path() / ".local" / "share" / "survival-client");
}

TEST_F(PersistentDataPathTest, FolderThatCannotBeCreatedIsReportedOnce) {
    // A regular file stands where a parent folder is needed, so creation fails whatever rights the
    // process has.
    TempFolder::WriteText(folder.Path() / "file", "not a folder");
    PersistentDataPath::Set(folder.Path() / "file" / "data");
    Engine::ConsoleCapture console;

    EXPECT_EQ(PersistentDataPath::Get(), folder.Path() / "file" / "data");
    PersistentDataPath::Get();
    EXPECT_EQ(console.Count("cannot be created"), 1u);
}

}  // namespace
