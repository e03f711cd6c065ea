/*
 * Checks at start whether the server offers a build with another version, and takes the user from
 * the prompt to the Android installer. Start launches the check, which remembers the offer and
 * shows the prompt; accepting starts the download, while dismissing sets a flag that Update acts
 * on. The remembered offer links the two halves, since it carries the size and digest that the
 * downloaded package is tested against. The prompt may be absent: the link is then opened instead.
 */
#include "game/backend/Update/AppUpdateService.h"

#include "engine/async/Waits.h"
#include "engine/core/Console.h"
#include "engine/core/Text.h"
#include "engine/di/Container.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Sha256.h"
#include "engine/platform/Android.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/PersistentDataPath.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "game/backend/Update/AppUpdateRecords.h"
#include "game/core/Endpoints/MetaserverConfig.h"
#include "game/screens/interfaces/IAppUpdatePrompt.h"

#include <cmath>
#include <exception>
#include <system_error>

namespace Services {

using Engine::Console;

AppUpdateService::AppUpdateService() = default;
AppUpdateService::~AppUpdateService() = default;

// Returns null when the service object already exists. The container may be null; the service then
// makes its own client when first needed and has no prompt until SetPrompt is called.
AppUpdateService* AppUpdateService::Bootstrap(Engine::Di::Container* container) {
    // The persistent object is the record that the runtime was bootstrapped: a fresh runtime has none.
    for (const AppUpdateService* existing :
         Engine::Scene::Object::FindObjectsOfType<AppUpdateService>(true)) {
        if (existing->gameObject().Name() == OBJECT_NAME) {
            return nullptr;
        }
    }
    auto& object = Engine::Scene::GameObject::Create(OBJECT_NAME);
    auto& service = object.AddComponent<AppUpdateService>();
    if (container != nullptr) {
        container->InjectInto(service);
    }
    Engine::Scene::Object::DontDestroyOnLoad(object);
    return &service;
}

// Both dependencies are optional, and one that is not registered leaves the member as it is.
void AppUpdateService::Inject(Engine::Di::Container& container) {
    if (auto client = container.TryResolve<Engine::Net::HttpClient>()) {
        http = std::move(client);
    }
    if (auto updatePrompt = container.TryResolve<Ui::Update::IAppUpdatePrompt>()) {
        SetPrompt(std::move(updatePrompt));
    }
}

// The old prompt is closed first, because after the swap Update and OnDestroy can reach only the
// new one. Null is accepted and leaves the service without a prompt.
void AppUpdateService::SetPrompt(std::shared_ptr<Ui::Update::IAppUpdatePrompt> updatePrompt) {
    if (prompt) {
        prompt->Close();
    }
    prompt = std::move(updatePrompt);
}

bool AppUpdateService::IsPromptShown() const {
    return prompt != nullptr && prompt->IsShown();
}

// Made on first use, so a client injected before that is the one used.
Engine::Net::HttpClient& AppUpdateService::Client() {
    if (!http) {
        http = std::make_shared<Engine::Net::HttpClient>();
    }
    return *http;
}

void AppUpdateService::Start() {
    Engine::Async::Forget(RunCheck(), "AppUpdateService check");
}

void AppUpdateService::Update() {
    // The dismiss handler only sets this flag, so Close runs here and not inside the prompt's own
    // callback.
    if (dismissPending) {
        dismissPending = false;
        if (prompt) {
            prompt->Close();
        }
    }
}

void AppUpdateService::OnDestroy() {
    // The prompt's handlers point at this component.
    if (prompt) {
        prompt->Close();
    }
}

// Turns any exception from the check into a warning, so a failed check does not disturb the game.
Engine::Async::Task<void> AppUpdateService::RunCheck() {
    std::string failure;
    try {
        co_await CheckAsync();
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown error";
    }
    if (!failure.empty()) {
        Console::Warning("[AppUpdate] проверка не удалась: " + failure);
    }
}

Engine::Async::Task<void> AppUpdateService::CheckAsync() {
    Engine::Net::HttpRequest request;
    request.method = "GET";
    request.url = Configs::MetaserverConfig::BaseUrl() + "/downloads/latest";
    request.timeoutSeconds = CHECK_TIMEOUT_SECONDS;
    auto pending = Client().SendAsync(std::move(request));
    // Looks at the task once per frame instead of awaiting it, so the code after the loop
    // continues from a frame.
    while (!pending.IsCompleted()) {
        co_await Engine::Async::NextFrame();
    }
    const Engine::Net::HttpResponse response = pending.Result();
    if (!response.IsSuccessStatus()) {
        // A redirect is no answer either: its body is not the record.
        Console::Log("[AppUpdate] downloads/latest недоступен: " + response.FailureText());
        co_return;
    }
    const LatestResponse latest = LatestResponse::Parse(response.Text());
    if (!latest.data) {
        co_return;
    }
    const auto& entry = latest.data->For(Platform);
    // An entry without an address or a version cannot be offered, so the check ends quietly.
    if (!entry || entry->url.empty() || entry->version.empty()) {
        co_return;
    }
    const std::string current = Engine::Platform::Application::Version();
    // Compares text for equality, not order: with 1.10.0 installed, an entry of 1.9.0 is still
    // offered.
    if (entry->version == current) {
        Console::Log("[AppUpdate] версия актуальна: " + current);
        co_return;
    }
    // The version is the server's text: what is shown of it is bounded.
    const std::string version = Engine::Text::Truncate(entry->version, MAX_SHOWN_VERSION);
    Console::Log("[AppUpdate] доступно обновление: " + current + " -> " + version);
    // Must be set before the prompt appears, because accepting starts a download that looks here
    // for the expected size and digest. The whole entry is kept; only the shown version is
    // shortened.
    offered = *entry;
    ShowPrompt(version, entry->url);
}

// The accept handler holds its own copy of the address, since it runs long after this call has
// returned. Without a prompt, or when Show returns false, the address is opened outside the game.
void AppUpdateService::ShowPrompt(std::string version, std::string downloadUrl) {
    if (prompt &&
        prompt->Show(
            version, [this, downloadUrl] { StartUpdate(downloadUrl); }, [this] { dismissPending = true; })) {
        return;
    }
    Console::Warning(prompt ? "[AppUpdate] PanelSettings не найден — открываю ссылку"
                            : "[AppUpdate] окно обновления не задано — открываю ссылку");
    // OpenUrl refuses anything but an http(s) address, with a console error.
    Engine::Platform::Application::OpenUrl(downloadUrl);
}

// Presses made while a download is running are ignored.
void AppUpdateService::StartUpdate(std::string downloadUrl) {
    if (downloading) {
        return;
    }
    Engine::Async::Forget(DownloadAndInstall(std::move(downloadUrl)), "AppUpdateService download");
}

void AppUpdateService::SetInfo(const std::string& text) {
    if (prompt) {
        prompt->SetInfo(text);
    }
}

// For example, 0.125 gives 12.5 and shows 12%, while 0.375 gives 37.5 and shows 38%.
std::string AppUpdateService::ProgressText(float progress) {
    // lrint rounds in the default mode: to nearest, halves to the even neighbour.
    const long percent = std::lrint(static_cast<double>(progress) * 100.0);
    return "Скачивание… " + std::to_string(percent) + "%";
}

Engine::Async::Task<void> AppUpdateService::DownloadAndInstall(std::string url) {
    if (downloading) {
        co_return;
    }
    // Comes before the downloading flag is raised, so after allowing installation in the settings
    // the user can press the button again.
    if (!EnsureInstallPermission()) {
        SetInfo("Разреши установку и нажми «Обновить» ещё раз");
        co_return;
    }
    // The address comes from the server: only an http(s) address is fetched.
    std::string refusal;
    if (!Engine::Platform::Application::IsOpenableUrl(url, refusal)) {
        Console::Error("[AppUpdate] загрузка не удалась: " + refusal);
        SetInfo("Не удалось скачать обновление");
        co_return;
    }
    downloading = true;
    const std::filesystem::path target = Engine::Platform::PersistentDataPath::Get() / APK_FILE_NAME;
    std::error_code ignored;
    // Removes the package of an earlier attempt. The error is ignored because the file is usually
    // not there.
    std::filesystem::remove(target, ignored);

    // The package is collected in memory, within the size limit, and written to the target only once
    // it has passed its checks: nothing else ever reaches the installer.
    auto progress = std::make_shared<float>(0.0f);
    Engine::Net::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.stallTimeoutSeconds = downloadStallSeconds;
    request.maxBodyBytes = maxPackageBytes;
    // The callback shares ownership of the number, so it can still write to it if this coroutine
    // is gone.
    auto pending = Client().DownloadAsync(std::move(request), [progress](float value) { *progress = value; });
    while (!pending.IsCompleted()) {
        SetInfo(ProgressText(*progress));
        co_await Engine::Async::NextFrame();
    }
    const Engine::Net::HttpResponse response = pending.Result();
    // No wait follows, so the checks, the write and the start of the installer finish before
    // another press can begin a download.
    downloading = false;
    // A redirect's body is no package either.
    std::string failure = response.IsSuccessStatus() ? std::string() : response.FailureText();
    // The expected values count only when the remembered offer has the address just downloaded.
    const std::optional<DownloadInfo> expected =
        offered && offered->url == url ? offered : std::optional<DownloadInfo>();
    // Each step runs only while failure is empty, so the first problem is the one reported. A
    // missing size or digest skips its own check.
    if (failure.empty() && expected && expected->size &&
        static_cast<std::int64_t>(response.body.size()) != *expected->size) {
        failure = "размер " + std::to_string(response.body.size()) + " байт вместо " +
                  std::to_string(*expected->size);
    }
    if (failure.empty() && expected && !expected->sha256.empty() &&
        Engine::Net::Sha256Hex(response.body) != expected->sha256) {
        failure = "контрольная сумма SHA-256 не совпадает";
    }
    if (failure.empty()) {
        try {
            Engine::Platform::AtomicFile::Write(target, response.body);
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    if (!failure.empty()) {
        Console::Error("[AppUpdate] загрузка не удалась: " + failure);
        SetInfo("Не удалось скачать обновление");
        co_return;
    }
    Console::Log("[AppUpdate] скачано в " + target.string() + ", запускаю установку");
    SetInfo("Запуск установки…");
    InstallApk(target);
}

// Returns false after opening the settings screen. It does not wait for the user's choice, so the
// caller asks for another press.
bool AppUpdateService::EnsureInstallPermission() {
    using Engine::Platform::Android;
    // Android has had the per-app permission to install packages since API level 26; before that
    // there is nothing to ask for here.
    if (Android::SdkInt() < 26) {
        return true;
    }
    if (Android::CanRequestPackageInstalls()) {
        return true;
    }
    Console::Log("[AppUpdate] нет разрешения на установку — открываю настройки");
    Engine::Platform::AndroidIntent intent;
    intent.action = Android::ACTION_MANAGE_UNKNOWN_APP_SOURCES;
    // The package address makes the settings open on this app's own entry.
    intent.data = "package:" + Android::PackageName();
    Android::StartActivity(intent);
    return false;
}

void AppUpdateService::InstallApk(const std::filesystem::path& apkPath) {
    using Engine::Platform::Android;
    try {
        // Must match the authority of the FileProvider in the app's manifest, or no address can be
        // made for the file.
        const std::string authority = Android::PackageName() + ".fileprovider";
        // A content address is needed because Android, from API level 24, rejects file addresses
        // passed to other apps.
        const std::string uri = Android::GetUriForFile(authority, apkPath);
        Engine::Platform::AndroidIntent intent;
        intent.action = Android::ACTION_VIEW;
        intent.data = uri;
        intent.type = "application/vnd.android.package-archive";
        // The read grant lets the installer open a file in this app's storage; the new task flag
        // is required when an activity is started from a context that is not an activity.
        intent.flags = Android::FLAG_ACTIVITY_NEW_TASK | Android::FLAG_GRANT_READ_URI_PERMISSION;
        Android::StartActivity(intent);
        // Says only that the installer was started; the outcome of the installation is not
        // reported back here.
        Console::Log("[AppUpdate] установщик запущен, authority=" + authority);
    } catch (const std::exception& error) {
        Console::Error(std::string("[AppUpdate] не удалось запустить установщик: ") + error.what());
        SetInfo("Установка не запустилась (см. лог)");
    }
}

}  // namespace Services
