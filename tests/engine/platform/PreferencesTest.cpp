/*
 * Checks a key-value store kept as JSON on disk. Values are set in memory, reach the file through
 * Save or when the object is destroyed, and are read back by constructing a second store on the
 * same path. Each value keeps its type, and a getter asked for another type returns its default
 * instead of converting. Failed writes and damaged files are reported to the console and leave a
 * usable store.
 */
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/platform/Preferences.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Engine::Platform::Preferences;
using ::testing::ElementsAre;
using TestSupport::TempFolder;

class PreferencesTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return folder.Path() / "prefs.json"; }

    TempFolder folder;
    Engine::Runtime runtime;
};

TEST_F(PreferencesTest, ValuesSurviveSaveAndReopen) {
    {
        // The inner scope destroys this store before the next one opens the file, so the values
        // below can only come from disk.
        Preferences preferences(File());
        preferences.SetString("metaserver.userId", "42");
        preferences.SetString("greeting", "Привет, мир");
        preferences.SetInt("ui_theme.version", 7);
        preferences.SetInt("lowest", std::numeric_limits<std::int32_t>::min());
        preferences.SetInt("highest", std::numeric_limits<std::int32_t>::max());
        // 0.1 has no exact binary form, so the exact comparison after reopening needs enough
        // digits in the file to restore the same float.
        preferences.SetFloat("volume", 0.1f);
        ASSERT_TRUE(preferences.Save());
    }
    Preferences reopened(File());
    EXPECT_EQ(reopened.GetString("metaserver.userId"), "42");
    EXPECT_EQ(reopened.GetString("greeting"), "Привет, мир");
    EXPECT_EQ(reopened.GetInt("ui_theme.version"), 7);
    EXPECT_EQ(reopened.GetInt("lowest"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(reopened.GetInt("highest"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(reopened.GetFloat("volume"), 0.1f);
    EXPECT_TRUE(reopened.HasKey("volume"));
}

TEST_F(PreferencesTest, DeletedKeyStaysDeletedAfterReopen) {
    {
        Preferences preferences(File());
        preferences.SetString("metaserver.userId", "42");
        preferences.SetString("nakama.deviceId", "device");
        // The first save puts both keys on disk; the second must then drop the deleted one rather
        // than merge with the old file.
        ASSERT_TRUE(preferences.Save());
        preferences.DeleteKey("metaserver.userId");
        EXPECT_FALSE(preferences.HasKey("metaserver.userId"));
        ASSERT_TRUE(preferences.Save());
    }
    Preferences reopened(File());
    EXPECT_FALSE(reopened.HasKey("metaserver.userId"));
    EXPECT_EQ(reopened.GetString("metaserver.userId", "none"), "none");
    EXPECT_EQ(reopened.GetString("nakama.deviceId"), "device");
}

TEST_F(PreferencesTest, MissingKeyOrOtherTypeGivesTheDefault) {
    Preferences preferences(File());
    preferences.SetInt("count", 3);
    // Text that looks like a number is still a string: GetInt on it gives -5, not 12.
    preferences.SetString("name", "12");
    preferences.SetFloat("ratio", 2.0f);

    EXPECT_EQ(preferences.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(preferences.GetInt("missing", -5), -5);
    EXPECT_EQ(preferences.GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(preferences.GetString("count", "fallback"), "fallback");
    EXPECT_EQ(preferences.GetFloat("count", 1.5f), 1.5f);
    EXPECT_EQ(preferences.GetInt("name", -5), -5);
    EXPECT_EQ(preferences.GetInt("ratio", -5), -5);
    // A whole float keeps its type through the file.
    ASSERT_TRUE(preferences.Save());
    Preferences reopened(File());
    EXPECT_EQ(reopened.GetFloat("ratio"), 2.0f);
    EXPECT_EQ(reopened.GetInt("ratio", -5), -5);
}

TEST_F(PreferencesTest, SetReplacesTheValueAndItsType) {
    Preferences preferences(File());
    preferences.SetInt("key", 1);
    // A key holds one value of one type, so the integer 1 is gone once the text is stored, and
    // GetInt falls back to -1.
    preferences.SetString("key", "text");
    EXPECT_EQ(preferences.GetString("key"), "text");
    EXPECT_EQ(preferences.GetInt("key", -1), -1);
}

TEST_F(PreferencesTest, IntegerOutsideThe32BitRangeInTheFileGivesTheDefault) {
    // 4294967296 is 2^32, and cutting it to 32 bits would give 0, so a result of -1 shows that the
    // range is checked before narrowing.
    TempFolder::WriteText(File(), R"({"big": 4294967296, "small": -4294967296, "ok": 12})");
    Preferences preferences(File());
    EXPECT_EQ(preferences.GetInt("big", -1), -1);
    EXPECT_EQ(preferences.GetInt("small", -1), -1);
    EXPECT_EQ(preferences.GetInt("ok", -1), 12);
}

TEST_F(PreferencesTest, SaveReplacesTheFileAndLeavesNoTemporaryFile) {
    Preferences preferences(File());
    preferences.SetString("a", "1");
    ASSERT_TRUE(preferences.Save());
    preferences.SetString("a", "2");
    ASSERT_TRUE(preferences.Save());

    // The listing has to hold this one name and nothing else, so a leftover from writing beside
    // the target would fail here.
    EXPECT_THAT(folder.Entries(), ElementsAre("prefs.json"));
    EXPECT_EQ(Preferences(File()).GetString("a"), "2");
    struct stat status {};
    ASSERT_EQ(::stat(File().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "preferences hold identifiers of the player";
}

TEST_F(PreferencesTest, SaveCreatesAMissingFolder) {
    const std::filesystem::path file = folder.Path() / "new" / "prefs.json";
    Preferences preferences(file);
    preferences.SetInt("a", 1);
    ASSERT_TRUE(preferences.Save());
    EXPECT_EQ(Preferences(file).GetInt("a"), 1);
}

TEST_F(PreferencesTest, FailedSaveIsReportedAndKeepsTheValues) {
    // A path below a regular file can't become a folder, so the save has nowhere to write.
    TempFolder::WriteText(folder.Path() / "blocker", "a file where a folder should be");
    Engine::ConsoleCapture console;
    Preferences preferences(folder.Path() / "blocker" / "prefs.json");
    preferences.SetString("a", "1");

    EXPECT_FALSE(preferences.Save());
    EXPECT_EQ(console.Count("Preferences are not saved"), 1u);
    EXPECT_EQ(preferences.GetString("a"), "1");
    EXPECT_THAT(folder.Entries(), ElementsAre("blocker"));
}

TEST_F(PreferencesTest, UnsavedChangesAreWrittenWhenThePreferencesEnd) {
    {
        Preferences preferences(File());
        preferences.SetString("selected-locale", "ru");
    }
    // The temporary reads the file that the destructor wrote; Save was not called.
    EXPECT_EQ(Preferences(File()).GetString("selected-locale"), "ru");
}

TEST_F(PreferencesTest, NonFiniteFloatIsRefusedWithAWarning) {
    Engine::ConsoleCapture console;
    Preferences preferences(File());
    // A good value comes first so that the refused NaN can be seen to leave 0.5 in place, while
    // the refused infinity leaves its key absent.
    preferences.SetFloat("volume", 0.5f);
    preferences.SetFloat("volume", std::nanf(""));
    preferences.SetFloat("gain", std::numeric_limits<float>::infinity());

    EXPECT_EQ(preferences.GetFloat("volume"), 0.5f);
    EXPECT_FALSE(preferences.HasKey("gain"));
    EXPECT_EQ(console.Count("is not a finite number"), 2u);
}

TEST_F(PreferencesTest, SharedPreferencesLiveInTheDataFolder) {
    Engine::Platform::PersistentDataPath::Set(folder.Path() / "data");
    Preferences::Shared().SetString("content_catalog_hash", "abc");
    ASSERT_TRUE(Preferences::Shared().Save());
    // The override is process-wide and this fixture does not clear it, so it is reset before the
    // folder goes away.
    Engine::Platform::PersistentDataPath::Set({});

    EXPECT_EQ(Preferences(folder.Path() / "data" / "prefs.json").GetString("content_catalog_hash"), "abc");
}

// A damaged file: the preferences start empty, the file is kept aside, and saving writes a new one.
class DamagedPreferencesFile : public PreferencesTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DamagedPreferencesFile, IsKeptAsideAndReplacedOnSave) {
    TempFolder::WriteText(File(), GetParam());
    Engine::ConsoleCapture console;

    Preferences preferences(File());
    EXPECT_FALSE(preferences.HasKey("a"));
    EXPECT_EQ(console.Count("Preferences file"), 1u);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].level, Engine::ConsoleLevel::Warning);
    EXPECT_EQ(TempFolder::ReadText(folder.Path() / "prefs.json.corrupt"), GetParam());

    preferences.SetString("a", "fresh");
    ASSERT_TRUE(preferences.Save());
    EXPECT_EQ(Preferences(File()).GetString("a"), "fresh");
    // Saving fresh values must not touch the copy set aside earlier.
    EXPECT_EQ(TempFolder::ReadText(folder.Path() / "prefs.json.corrupt"), GetParam());
}

// Five ways to be unusable: JSON cut inside a string, an empty file, an array and a bare string,
// which parse but have no object at the root, and eight binary bytes. The explicit length 8 fixes
// how many bytes are taken from the literal.
INSTANTIATE_TEST_SUITE_P(Contents, DamagedPreferencesFile,
                         ::testing::Values(std::string(R"({"a": "cut off)"), std::string(),
                                           std::string("[1, 2]"), std::string(R"("a string")"),
                                           std::string("\x89PNG\r\n\x1a\n", 8)),
                         TestSupport::ByText{});

}  // namespace
