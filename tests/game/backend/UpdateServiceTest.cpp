/*
 * Runs AppUpdateService as a component in a test scene against a local metaserver, from the
 * version check through the offer and the download to the installer. The usual path is to put a
 * package on the server, start it, capture the console, add the component and then run frames
 * until a log line shows the outcome. The order matters: the service checks soon after it is
 * added, and the server's record describes the package it finds. Console, overlay, server request
 * log and download target are then compared. The last two tests cover record parsing and progress
 * text without a server.
 */
#include "game/backend/Update/AppUpdateService.h"

#include "devserver/metaserver/Metaserver.h"
#include "engine/core/Console.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiResources.h"
#include "game/backend/Update/AppUpdateRecords.h"
#include "game/screens/Update/AppUpdatePrompt.h"
#include "tests/game/backend/BackendTestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace BackendTests {
namespace {

using Engine::ConsoleCapture;
using Engine::ConsoleLevel;
using Services::AppUpdateService;

// It has to differ from the running build's version, which is all the service asks of an update; a
// lower number is offered too.
constexpr const char* NEWER = "99.0.0";

// A missing file reads as an empty string, so comparing with a non-empty package also proves that
// the file exists.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
    // Makes the downloads folder on first use, as the content folder starts without one.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the server can be asked for them. An existing file is replaced.
    std::ofstream(file, std::ios::binary) << bytes;
}

// Needs the whole text and the level to match, whereas Contains, which the waiting helper uses,
// accepts part of a line and any level.
bool HasLine(const ConsoleCapture& console, ConsoleLevel level, const std::string& text) {
    for (const auto& line : console.Lines()) {
        if (line.level == level && line.text == text) {
            return true;
        }
    }
    return false;
}

// A metaserver on loopback whose latest Android build is `latestVersion`, serving the package files of
// a content folder of its own, and the update component on an object of the test's scene with the
// game's update prompt.
class UpdateTest : public ::testing::Test, public BackendEnvironment {
protected:
    // Call this before AddService, so that the first check finds the origin, and before using
    // server, which is empty until then. Emplacing again would replace a server already running.
    void StartServer(std::string latestVersion) {
        Devserver::Meta::MetaserverOptions options;
        options.contentDir = content.Path();
        options.latestVersion = std::move(latestVersion);
        server.emplace(std::move(options));
        server->Start();
        UseMetaserver(server->Origin());
    }

    // The prompt takes its panel settings from this root; without them the service opens the
    // address in the browser instead of showing the overlay.
    void SetUp() override { Engine::Ui::UiResources::SetRoot(BACKEND_TEST_CONTENT_DIR); }
    void TearDown() override {
        // The scene goes first, while the fixture's server and content folder still exist. The
        // root is shared by the whole process, so it is set back for the tests that follow.
        Harness().Teardown();
        Engine::Ui::UiResources::SetRoot("content");
    }

    // The file name has to match the last part of the download address, such as
    // survival-99.0.0.apk.
    std::filesystem::path PackageOnServer(const std::string& version) const {
        return content.Path() / "downloads" / ("survival-" + version + ".apk");
    }
    // One fixed name whatever the version, so an earlier download occupies the same path as the
    // new one.
    std::filesystem::path Target() const { return DataFolder() / AppUpdateService::APK_FILE_NAME; }

    // The scene owns the component, and the reference is good until the harness is torn down. The
    // prompt is looked up when an offer is made, so a test may still replace it before it runs
    // frames.
    AppUpdateService& AddService() {
        auto& service =
            Engine::Scene::GameObject::Create("update-under-test").AddComponent<AppUpdateService>();
        service.SetPrompt(std::make_shared<Ui::Update::AppUpdatePrompt>());
        return service;
    }

    // Runs frames until the check has logged its outcome.
    bool PumpUntilLine(const ConsoleCapture& console, const std::string& text) {
        // Matches part of a line, so callers can pass the fixed beginning and leave out a reason
        // that varies.
        return PumpUntil([&] { return console.Contains(text); });
    }

    // The prompt's info line, or empty while none is shown.
    std::string Info(const AppUpdateService& service) {
        const char* name = Ui::Update::AppUpdatePrompt::INFO_NAME;
        // Both conditions are tested before the text is read, so this may be called at any moment,
        // including from inside a wait.
        return service.IsPromptShown() && ui.Exists(name) ? ui.Text(name) : std::string();
    }

    // The prefix decides what is counted: "/downloads/" takes in the record and the packages,
    // "/downloads/survival-" the packages alone.
    std::size_t RequestsTo(const std::string& pathStart) const {
        std::size_t count = 0;
        for (const auto& request : server->Requests()) {
            count += request.path.starts_with(pathStart) ? 1 : 0;
        }
        return count;
    }

    Engine::Ui::UiDriver ui;
    TempFolder content;
    // Optional because each test picks the version to serve, and some run without a server. It is
    // declared after content and so is destroyed before the folder it reads from.
    std::optional<Devserver::Meta::Metaserver> server;
};

TEST_F(UpdateTest, NewerVersionIsOfferedDownloadedWithProgressAndHandedToTheInstallerWhichIsAbsentHere) {
    const std::string package(3 * 1024 * 1024, 'P');
    WriteAll(PackageOnServer(NEWER), package);
    // Something for the new package to replace; the comparison below would show any part of it
    // that survived.
    WriteAll(Target(), "an older download");
    StartServer(NEWER);
    ConsoleCapture console;
    auto& service = AddService();

    const std::string offered =
        "[AppUpdate] доступно обновление: " + Engine::Platform::Application::Version() + " -> " + NEWER;
    ASSERT_TRUE(PumpUntilLine(console, offered));
    // The wait looked at the text alone; this adds that the offer is logged at the ordinary level.
    EXPECT_TRUE(HasLine(console, ConsoleLevel::Log, offered));
    ASSERT_TRUE(service.IsPromptShown());
    EXPECT_EQ(Info(service), std::string("Новая версия: ") + NEWER);

    service.StartUpdate(server->BaseUrl() + "/downloads/survival-" + NEWER + ".apk");
    std::vector<std::string> labels;
    ASSERT_TRUE(PumpUntil([&] {
        // Samples the overlay on every pass, before the end condition is tested, so the first
        // label is the one shown right after StartUpdate and belongs to the progress display.
        labels.push_back(Info(service));
        return console.Contains("[AppUpdate] не удалось запустить установщик: ");
    }));

    ASSERT_FALSE(labels.empty());
    EXPECT_TRUE(labels.front().starts_with("Скачивание… ")) << labels.front();
    EXPECT_EQ(ReadAll(Target()), package);
    EXPECT_TRUE(HasLine(console, ConsoleLevel::Log,
                        "[AppUpdate] скачано в " + Target().string() + ", запускаю установку"));
    bool refusedAsError = false;
    // The package is complete, but this platform has no installer, so the run is expected to end
    // in an error. The line must have the error level and name the reason as well.
    for (const auto& line : console.Lines()) {
        if (line.text.starts_with("[AppUpdate] не удалось запустить установщик: ")) {
            refusedAsError = line.level == ConsoleLevel::Error &&
                             line.text.find("not available on this platform") != std::string::npos;
        }
    }
    EXPECT_TRUE(refusedAsError);
    // The overlay stays and tells the user, while the downloaded file remains at the target.
    EXPECT_EQ(Info(service), "Установка не запустилась (см. лог)");
    EXPECT_FALSE(console.Contains("[AppUpdate] установщик запущен"));
    // The download does not ask for the record a second time.
    EXPECT_EQ(RequestsTo("/downloads/latest"), 1u);
}

TEST_F(UpdateTest, SameVersionIsReportedCurrentAndNothingIsOffered) {
    const std::string current = Engine::Platform::Application::Version();
    StartServer(current);
    ConsoleCapture console;
    auto& service = AddService();

    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] версия актуальна: "));
    // A few more frames, in which a late offer or a second log line would appear before the counts
    // are taken.
    Harness().Step(3);
    EXPECT_TRUE(HasLine(console, ConsoleLevel::Log, "[AppUpdate] версия актуальна: " + current));
    EXPECT_EQ(console.Count("[AppUpdate]"), 1u);
    EXPECT_FALSE(service.IsPromptShown());
    EXPECT_EQ(RequestsTo("/downloads/"), 1u);  // the record only, no package
    EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(UpdateTest, LowerServerVersionIsOfferedAllTheSame) {
    // Versions are compared for being different, not for order, so a server that goes back to an
    // older build has it offered.
    StartServer("0.0.1");
    ConsoleCapture console;
    auto& service = AddService();
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] доступно обновление: "));
    EXPECT_TRUE(service.IsPromptShown());
}

// A download that fails leaves no package behind, neither the old one nor a part of the new one, and
// keeps the overlay so that the user can try again.
struct DownloadFailure {
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores but
    // no spaces.
    const char* name;
    // When false, the server is left to answer for a package it does not have.
    bool packageOnServer;
    // Drop is the one value the test turns into a scripted fault; with Normal the server's body is
    // left alone.
    Devserver::Meta::FaultBody body;
    int status = 0;  // a status the server answers instead of the package; 0: none
};

// Takes WithParamInterface and not TestWithParam, because UpdateTest already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class FailedDownloadTest : public UpdateTest, public ::testing::WithParamInterface<DownloadFailure> {};

TEST_P(FailedDownloadTest, LeavesNoFileAndSaysSo) {
    if (GetParam().packageOnServer) {
        WriteAll(PackageOnServer(NEWER), std::string(2 * 1024 * 1024, 'P'));
    }
    // Without this older file the check at the end could not tell a removed download from one that
    // was never there.
    WriteAll(Target(), "an older download");
    StartServer(NEWER);
    // Both faults are scripted before the component exists. They name the package's path, so the
    // record is still answered normally and the offer appears.
    if (GetParam().body == Devserver::Meta::FaultBody::Drop) {
        Devserver::Meta::Fault drop;
        drop.body = Devserver::Meta::FaultBody::Drop;
        server->ScriptFault("GET", std::string("/downloads/survival-") + NEWER + ".apk", drop);
    }
    if (GetParam().status != 0) {
        Devserver::Meta::Fault status;
        status.status = GetParam().status;
        server->ScriptFault("GET", std::string("/downloads/survival-") + NEWER + ".apk", status);
    }
    ConsoleCapture console;
    auto& service = AddService();
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] доступно обновление: "));

    service.StartUpdate(server->BaseUrl() + "/downloads/survival-" + NEWER + ".apk");
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] загрузка не удалась: "));

    bool reportedAsError = false;
    for (const auto& line : console.Lines()) {
        // One matching line is enough. The length check asks for a reason after the fixed words.
        reportedAsError |= line.level == ConsoleLevel::Error &&
                           line.text.starts_with("[AppUpdate] загрузка не удалась: ") &&
                           line.text.size() > std::string("[AppUpdate] загрузка не удалась: ").size();
    }
    EXPECT_TRUE(reportedAsError);
    EXPECT_EQ(Info(service), "Не удалось скачать обновление");
    EXPECT_TRUE(service.IsPromptShown());
    // The service is idle again while the overlay is still open, which is what makes another
    // attempt possible.
    EXPECT_FALSE(service.IsDownloading());
    EXPECT_FALSE(console.Contains("[AppUpdate] скачано в "));
    // Searches for the text anywhere in the name, so a partial file with something added before or
    // after it is caught as well as the finished package.
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder())) {
        EXPECT_FALSE(entry.path().filename().string().find("update.apk") != std::string::npos)
            << entry.path();
    }
}

// NotFound has no package, DroppedMidway breaks the transfer, and RedirectStatus answers 302
// although the package is there. The lambda turns each name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedDownloadTest,
    ::testing::Values(DownloadFailure{"NotFound", false, Devserver::Meta::FaultBody::Normal},
                      DownloadFailure{"DroppedMidway", true, Devserver::Meta::FaultBody::Drop},
                      // Below 400 but not 2xx: the body is no package and never reaches the installer.
                      DownloadFailure{"RedirectStatus", true, Devserver::Meta::FaultBody::Normal, 302}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(UpdateTest, AnAddressOtherThanHttpIsNeverFetched) {
    StartServer(NEWER);
    ConsoleCapture console;
    auto& service = AddService();
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] доступно обновление: "));
    // Forgets the request for the record, so that an empty list at the end means none of the
    // addresses led to the server.
    server->ClearRequests();

    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/update.apk", "javascript:alert(1)"}) {
        // Otherwise the line logged for the previous address would end the next wait at once.
        // Going round the loop also shows that a failed attempt does not block the next
        // StartUpdate.
        console.Clear();
        service.StartUpdate(address);
        ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] загрузка не удалась: ")) << address;
        EXPECT_EQ(Info(service), "Не удалось скачать обновление");
    }
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(UpdateTest, ARecordAnsweredWithAStatusOtherThan2xxIsNoRecord) {
    StartServer(NEWER);
    Devserver::Meta::Fault redirect;
    // A redirect is neither followed nor read as a record, whatever its body holds.
    redirect.status = 302;
    server->ScriptFault("GET", "/downloads/latest", redirect);
    ConsoleCapture console;
    auto& service = AddService();
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] downloads/latest недоступен: "));
    Harness().Step(3);
    // The full line is compared, so the status has to be given as the reason. It is logged at the
    // ordinary level, not as an error.
    EXPECT_TRUE(
        HasLine(console, ConsoleLevel::Log, "[AppUpdate] downloads/latest недоступен: HTTP status 302"));
    EXPECT_FALSE(service.IsPromptShown());
}

TEST_F(UpdateTest, UnreachableMetaserverGivesOneLineAndNoOverlay) {
    // No server is started here, so the server member stays empty and must not be used in this
    // test.
    UseMetaserver(ClosedOrigin());
    ConsoleCapture console;
    auto& service = AddService();
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] downloads/latest недоступен: "));
    Harness().Step(3);
    // Three further frames have passed, so a repeated check or a second message in that time would
    // raise the count.
    EXPECT_EQ(console.Count("[AppUpdate]"), 1u);
    EXPECT_FALSE(service.IsPromptShown());
}

TEST_F(UpdateTest, UnreadableReplyIsAWarningOfTheCheck) {
    StartServer(NEWER);
    Devserver::Meta::Fault malformed;
    // The reply arrives but its body cannot be read. That is a warning from the check, with
    // another text than the one for a record that could not be fetched.
    malformed.body = Devserver::Meta::FaultBody::Malformed;
    server->ScriptFault("GET", "/downloads/latest", malformed);
    ConsoleCapture console;
    auto& service = AddService();
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] проверка не удалась: "));
    bool warned = false;
    for (const auto& line : console.Lines()) {
        warned |=
            line.level == ConsoleLevel::Warning && line.text.starts_with("[AppUpdate] проверка не удалась: ");
    }
    EXPECT_TRUE(warned);
    EXPECT_FALSE(service.IsPromptShown());
}

// A prompt that cannot be shown must not lose the offer: the package's address opens in the browser.
struct UnshownPrompt {
    const char* name;
    bool withPrompt;  // false: the service has no prompt at all
    // The console line to wait for; it tells the two reasons for opening the browser apart.
    const char* line;
};

class UnshownPromptTest : public UpdateTest, public ::testing::WithParamInterface<UnshownPrompt> {};

TEST_P(UnshownPromptTest, TheAddressOpensInTheBrowser) {
    TempFolder emptyResources;
    // Overrides the root from SetUp with a folder that holds no panel settings. TearDown puts the
    // default back.
    Engine::Ui::UiResources::SetRoot(emptyResources.Path());
    std::vector<std::string> opened;
    // SetUrlOpener hands back the opener it replaces. The substitute records the address and
    // reports success, so no browser is started.
    const auto previous =
        Engine::Platform::Application::SetUrlOpener([&](const std::string& url, std::string&) {
            opened.push_back(url);
            return true;
        });
    StartServer(NEWER);
    ConsoleCapture console;
    auto& service = AddService();
    if (!GetParam().withPrompt) {
        // Done before any frame runs, so the service has no prompt by the time the offer is made.
        service.SetPrompt(nullptr);
    }
    ASSERT_TRUE(PumpUntilLine(console, GetParam().line));
    // The substitute refers to the local list, so it has to be taken out before that list goes out
    // of scope.
    Engine::Platform::Application::SetUrlOpener(previous);

    // Comparing whole lists shows that the address was opened exactly once and is the package's
    // own, not the record's.
    EXPECT_EQ(opened, std::vector<std::string>{server->BaseUrl() + "/downloads/survival-" + NEWER + ".apk"});
    EXPECT_FALSE(service.IsPromptShown());
}

// An empty resource folder is used for both cases, but a service with no prompt reports that and
// does not get as far as the panel settings.
INSTANTIATE_TEST_SUITE_P(
    Prompts, UnshownPromptTest,
    ::testing::Values(
        UnshownPrompt{"WithoutPanelSettings", true, "[AppUpdate] PanelSettings не найден — открываю ссылку"},
        UnshownPrompt{"WithoutAPrompt", false, "[AppUpdate] окно обновления не задано — открываю ссылку"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(UpdateTest, OverlayButtonsDownloadOnceAndLaterRemovesTheOverlay) {
    WriteAll(PackageOnServer(NEWER), std::string(3 * 1024 * 1024, 'P'));
    StartServer(NEWER);
    ConsoleCapture console;
    auto& service = AddService();
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] доступно обновление: "));

    // Buttons are found by the text the user sees, so a changed label has to be changed here too.
    ASSERT_TRUE(ui.Click("Обновить")) << ui.LastError();
    // Confirms that the first click began a download, so that the second one really falls within
    // it.
    ASSERT_TRUE(service.IsDownloading());
    ASSERT_TRUE(ui.Click("Обновить")) << ui.LastError();  // while the first download runs
    ASSERT_TRUE(PumpUntil([&] { return !service.IsDownloading(); }));
    // Gives a second download, had one been queued, time to show up in the counts below.
    Harness().Step(2);
    EXPECT_EQ(RequestsTo("/downloads/survival-"), 1u);
    EXPECT_EQ(console.Count("[AppUpdate] скачано в "), 1u);

    ASSERT_TRUE(ui.Click("Позже")) << ui.LastError();
    // One frame for the removal to take effect before the button is looked for.
    Harness().Step();
    EXPECT_FALSE(service.IsPromptShown());
    EXPECT_EQ(ui.Find("Обновить"), nullptr);
}

TEST_F(UpdateTest, BootstrapCreatesOnePersistentObjectPerRuntime) {
    UseMetaserver(ClosedOrigin());
    AppUpdateService* service = AppUpdateService::Bootstrap();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(&service->gameObject(), Engine::Scene::GameObject::Find(AppUpdateService::OBJECT_NAME));
    // An inactive object still counts as present: the next Bootstrap returns null and creates
    // nothing. The searches pass true so that they include it.
    service->gameObject().SetActive(false);
    EXPECT_EQ(AppUpdateService::Bootstrap(), nullptr);
    EXPECT_EQ(Engine::Scene::Object::FindObjectsOfType<AppUpdateService>(true).size(), 1u);
    {
        // A second runtime, current until the end of this block. Its scene does not contain the
        // outer service, so Bootstrap creates one here and the search finds just that one.
        TestSupport::FrameHarness fresh;
        UseMetaserver(ClosedOrigin());
        AppUpdateService* own = AppUpdateService::Bootstrap();
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, service);
        EXPECT_EQ(Engine::Scene::Object::FindObjectsOfType<AppUpdateService>(true).size(), 1u);
    }
    // The outer runtime is current again, its service still the one.
    EXPECT_EQ(AppUpdateService::Bootstrap(), nullptr);
    // The inner service is gone and the deactivated outer one is found again, the same object as
    // before.
    EXPECT_EQ(Engine::Scene::Object::FindObjectsOfType<AppUpdateService>(true), std::vector{service});
}

// ---- what a download must be before it reaches the installer

struct BadPackage {
    std::string name;
    std::string servedBytes;  // what the server sends instead of the package its record describes
    std::string reason;       // in the console error
};

// GoogleTest finds this by its name and argument type when it prints a parameter. Without it the
// output would be a dump of the struct's raw bytes.
void PrintTo(const BadPackage& c, std::ostream* out) {
    *out << c.name;
}

class BadPackageTest : public UpdateTest, public ::testing::WithParamInterface<BadPackage> {};

TEST_P(BadPackageTest, IsNeverWrittenOrHandedToTheInstaller) {
    // 64 * 1024 is 65536 bytes, the size the record states and the one named in the reason for the
    // truncated case.
    WriteAll(PackageOnServer(NEWER), std::string(64 * 1024, 'P'));
    StartServer(NEWER);
    ConsoleCapture console;
    auto& service = AddService();
    // The offer shows that the record has been fetched, so the swap below changes the served bytes
    // and not the size or hash the service expects.
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] доступно обновление: "));
    // The record was made for the package above; what is served now differs.
    WriteAll(PackageOnServer(NEWER), GetParam().servedBytes);

    service.StartUpdate(server->BaseUrl() + "/downloads/survival-" + NEWER + ".apk");
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] загрузка не удалась: "));

    // Tells the two checks apart; the overlay's text is the same for both.
    EXPECT_TRUE(console.Contains(GetParam().reason));
    EXPECT_FALSE(std::filesystem::exists(Target()));
    EXPECT_FALSE(console.Contains("[AppUpdate] скачано в "));
    EXPECT_EQ(Info(service), "Не удалось скачать обновление");
}

// The first case has the expected 65536 bytes, so it passes the size check and the hash has to
// catch it. The second has 1000 bytes and is turned down for its size.
INSTANTIATE_TEST_SUITE_P(Packages, BadPackageTest,
                         ::testing::Values(BadPackage{"OtherBytesOfTheSameSize", std::string(64 * 1024, 'J'),
                                                      "SHA-256 не совпадает"},
                                           BadPackage{"Truncated", std::string(1000, 'P'),
                                                      "размер 1000 байт вместо 65536"}),
                         [](const ::testing::TestParamInfo<BadPackage>& param) { return param.param.name; });

TEST_F(UpdateTest, DownloadsOverTheSizeLimitOrThatStallEndWithoutAFile) {
    WriteAll(PackageOnServer(NEWER), std::string(3 * 1024 * 1024, 'P'));
    StartServer(NEWER);
    ConsoleCapture console;
    auto& service = AddService();
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] доступно обновление: "));
    const std::string url = server->BaseUrl() + "/downloads/survival-" + std::string(NEWER) + ".apk";

    // One MiB against a package of three, with a time limit generous enough that the size is what
    // ends the download.
    service.SetDownloadLimits(1024 * 1024, 30.0);
    service.StartUpdate(url);
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] загрузка не удалась: "));
    EXPECT_FALSE(std::filesystem::exists(Target()));

    // A server that stops sending: the download fails instead of holding the overlay for ever.
    console.Clear();
    // The server now waits 30 seconds before it answers, far longer than the limit of 0.5 set
    // below.
    server->ScriptFault("GET", "/downloads/survival-" + std::string(NEWER) + ".apk",
                        Devserver::Meta::Fault{.delay = std::chrono::seconds(30)});
    // The size limit goes back to its normal value, so that time is what stops this second
    // download.
    service.SetDownloadLimits(AppUpdateService::MAX_PACKAGE_BYTES, 0.5);
    service.StartUpdate(url);
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] загрузка не удалась: "));
    EXPECT_FALSE(std::filesystem::exists(Target()));
    EXPECT_FALSE(console.Contains("[AppUpdate] скачано в "));
}

TEST_F(UpdateTest, AHugeVersionTextIsShownCut) {
    StartServer(std::string(100000, '9'));
    ConsoleCapture console;
    auto& service = AddService();
    ASSERT_TRUE(PumpUntilLine(console, "[AppUpdate] доступно обновление: "));
    ASSERT_TRUE(service.IsPromptShown());
    // The shown version is MAX_SHOWN_VERSION characters long including the ellipsis, which takes
    // the place of the last one.
    EXPECT_EQ(Info(service),
              "Новая версия: " + std::string(AppUpdateService::MAX_SHOWN_VERSION - 1, '9') + "…");
}

TEST(UpdateRecords, ReadsTheAndroidEntryAndToleratesMissingParts) {
    const auto full = Services::LatestResponse::Parse(
        R"({"data":{"windows":{"version":"1","url":"w"},"android":{"version":"2","url":"a"}}})");
    ASSERT_TRUE(full.data);
    // The entry is chosen by platform name and not by position: android comes second in the text.
    EXPECT_EQ(full.data->For("android")->url, "a");
    EXPECT_EQ(full.data->For("windows")->version, "1");
    EXPECT_FALSE(Services::LatestResponse::Parse("{}").data);
    // Here data exists but the platform has no entry, which gives null; in the line before, data
    // itself is absent.
    EXPECT_FALSE(Services::LatestResponse::Parse(R"({"data":{}})").data->For("android"));
    // A version that is a number and not a string reads as empty text and does not throw, and the
    // absent url is tolerated too.
    EXPECT_EQ(Services::LatestResponse::Parse(R"({"data":{"android":{"version":3}}})")
                  .data->For("android")
                  ->version,
              "");
    // Text that is no JSON at all does throw, unlike a record with parts missing, so callers have
    // to be ready for it.
    EXPECT_THROW(Services::LatestResponse::Parse("not json"), std::exception);
}

TEST(UpdateProgressText, RoundsHalvesToTheEvenNeighbour) {
    // The eighths are exact in binary, so they give true halves: 12.5 goes down to 12, 37.5 up to
    // 38 and 62.5 down to 62. Rounding halves upwards would give 13 and 63.
    const std::vector<std::pair<float, std::string>> cases = {{0.0f, "0"},    {0.125f, "12"}, {0.375f, "38"},
                                                              {0.625f, "62"}, {0.5f, "50"},   {1.0f, "100"}};
    for (const auto& [progress, percent] : cases) {
        EXPECT_EQ(AppUpdateService::ProgressText(progress), "Скачивание… " + percent + "%") << progress;
    }
}

}  // namespace
}  // namespace BackendTests
