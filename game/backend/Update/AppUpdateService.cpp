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
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiDocument.h"
#include "engine/ui/UiResources.h"
#include "game/backend/Update/AppUpdateRecords.h"
#include "game/core/Endpoints/MetaserverConfig.h"

#include <cmath>
#include <exception>
#include <system_error>

namespace Services {
namespace {

using Engine::Console;
using Engine::Ui::Length;
using Engine::Ui::StyleValues;

Engine::Color Rgba(float r, float g, float b, float a) {
    return Engine::Color{r, g, b, a};
}

void Border(StyleValues& style, float width, Engine::Color color) {
    style.borderLeftWidth = style.borderTopWidth = style.borderRightWidth = style.borderBottomWidth = width;
    style.borderLeftColor = style.borderTopColor = style.borderRightColor = style.borderBottomColor = color;
}

void Radius(StyleValues& style, float radius) {
    style.borderTopLeftRadius = style.borderTopRightRadius = style.borderBottomRightRadius =
        style.borderBottomLeftRadius = radius;
}

std::shared_ptr<Engine::Ui::Button> PromptButton(const std::string& text) {
    auto button = std::make_shared<Engine::Ui::Button>(text);
    button->SetName(text);
    auto& style = button->Style();
    style.height = Length::Px(48);
    style.marginTop = Length::Px(6);
    style.fontSize = 16.0f;
    style.unityFontStyleAndWeight = Engine::Ui::FontStyle::Bold;
    Radius(style, 12);
    Border(style, 0, Rgba(0, 0, 0, 0));
    return button;
}

}  // namespace

AppUpdateService::AppUpdateService() = default;
AppUpdateService::~AppUpdateService() = default;

AppUpdateService* AppUpdateService::Bootstrap(Engine::Di::Container* container) {
    static bool done = false;
    if (done) {
        return nullptr;
    }
    done = true;
    auto& object = Engine::Scene::GameObject::Create(OBJECT_NAME);
    auto& service = object.AddComponent<AppUpdateService>();
    if (container != nullptr) {
        container->InjectInto(service);
    }
    Engine::Scene::Object::DontDestroyOnLoad(object);
    return &service;
}

void AppUpdateService::Inject(Engine::Di::Container& container) {
    if (auto client = container.TryResolve<Engine::Net::HttpClient>()) {
        http = std::move(client);
    }
}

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
    if (dismissPending) {
        dismissPending = false;
        promptInfo.reset();
        promptDoc.reset();
    }
}

void AppUpdateService::OnDestroy() {
    promptInfo.reset();
    promptDoc.reset();
}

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
    if (!entry || entry->url.empty() || entry->version.empty()) {
        co_return;
    }
    const std::string current = Engine::Platform::Application::Version();
    if (entry->version == current) {
        Console::Log("[AppUpdate] версия актуальна: " + current);
        co_return;
    }
    // The version is the server's text: what is shown of it is bounded.
    const std::string version = Engine::Text::Truncate(entry->version, MAX_SHOWN_VERSION);
    Console::Log("[AppUpdate] доступно обновление: " + current + " -> " + version);
    offered = *entry;
    ShowPrompt(version, entry->url);
}

void AppUpdateService::ShowPrompt(std::string version, std::string downloadUrl) {
    auto settings = Engine::Ui::UiResources::LoadPanelSettings("UI/PanelSettings");
    if (!settings) {
        Console::Warning("[AppUpdate] PanelSettings не найден — открываю ссылку");
        // OpenUrl refuses anything but an http(s) address, with a console error.
        Engine::Platform::Application::OpenUrl(downloadUrl);
        return;
    }
    promptInfo.reset();
    promptDoc = std::make_unique<Engine::Ui::UiDocument>();
    promptDoc->SetPanelSettings(std::move(settings));
    promptDoc->SetSortingOrder(PROMPT_SORTING_ORDER);
    promptDoc->Enable();
    const auto& documentRoot = promptDoc->RootVisualElement();

    auto root = std::make_shared<Engine::Ui::VisualElement>();
    root->Style().flexGrow = 1.0f;
    root->Style().justifyContent = Engine::Ui::Justify::Center;
    root->Style().alignItems = Engine::Ui::Align::Center;
    root->Style().backgroundColor = Rgba(0, 0, 0, 0.65f);

    auto card = std::make_shared<Engine::Ui::VisualElement>();
    auto& cardStyle = card->Style();
    cardStyle.width = Length::Percent(86);
    cardStyle.maxWidth = Length::Px(440);
    cardStyle.paddingLeft = cardStyle.paddingTop = cardStyle.paddingRight = cardStyle.paddingBottom =
        Length::Px(28);
    cardStyle.backgroundColor = Rgba(0.098f, 0.121f, 0.207f, 0.98f);
    Radius(cardStyle, 18);
    Border(cardStyle, 1, Rgba(0.262f, 0.321f, 0.458f, 0.6f));
    cardStyle.alignItems = Engine::Ui::Align::Stretch;

    auto title = std::make_shared<Engine::Ui::Label>("Доступно обновление");
    title->Style().fontSize = 22.0f;
    title->Style().color = Rgba(0.854f, 0.647f, 0.125f, 1);
    title->Style().unityFontStyleAndWeight = Engine::Ui::FontStyle::Bold;
    title->Style().unityTextAlign = Engine::Ui::TextAnchor::MiddleCenter;
    title->Style().marginBottom = Length::Px(8);

    auto info = std::make_shared<Engine::Ui::Label>("Новая версия: " + version);
    info->Style().fontSize = 14.0f;
    info->Style().color = Rgba(0.698f, 0.658f, 0.588f, 1);
    info->Style().unityTextAlign = Engine::Ui::TextAnchor::MiddleCenter;
    info->Style().whiteSpace = Engine::Ui::WhiteSpace::Normal;
    info->Style().marginBottom = Length::Px(20);
    promptInfo = info;

    auto update = PromptButton("Обновить");
    update->Style().backgroundColor = Rgba(0.854f, 0.647f, 0.125f, 1);
    update->Style().color = Rgba(0.066f, 0.082f, 0.145f, 1);
    update->clicked += [this, downloadUrl] { StartUpdate(downloadUrl); };
    auto later = PromptButton("Позже");
    later->clicked += [this] {
        if (promptDoc) {
            promptDoc->Disable();
            dismissPending = true;
        }
    };

    card->Add(title);
    card->Add(info);
    card->Add(update);
    card->Add(later);
    root->Add(card);
    if (documentRoot) {
        documentRoot->Add(root);
    }
}

void AppUpdateService::StartUpdate(std::string downloadUrl) {
    if (downloading) {
        return;
    }
    Engine::Async::Forget(DownloadAndInstall(std::move(downloadUrl)), "AppUpdateService download");
}

void AppUpdateService::SetInfo(const std::string& text) {
    if (promptInfo) {
        promptInfo->SetText(text);
    }
}

std::string AppUpdateService::ProgressText(float progress) {
    // lrint rounds in the default mode: to nearest, halves to the even neighbour.
    const long percent = std::lrint(static_cast<double>(progress) * 100.0);
    return "Скачивание… " + std::to_string(percent) + "%";
}

Engine::Async::Task<void> AppUpdateService::DownloadAndInstall(std::string url) {
    if (downloading) {
        co_return;
    }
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
    std::filesystem::remove(target, ignored);

    // The package is collected in memory, within the size limit, and written to the target only once
    // it has passed its checks: nothing else ever reaches the installer.
    auto progress = std::make_shared<float>(0.0f);
    Engine::Net::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.stallTimeoutSeconds = downloadStallSeconds;
    request.maxBodyBytes = maxPackageBytes;
    auto pending = Client().DownloadAsync(std::move(request), [progress](float value) { *progress = value; });
    while (!pending.IsCompleted()) {
        SetInfo(ProgressText(*progress));
        co_await Engine::Async::NextFrame();
    }
    const Engine::Net::HttpResponse response = pending.Result();
    downloading = false;
    // A redirect's body is no package either.
    std::string failure = response.IsSuccessStatus() ? std::string() : response.FailureText();
    const std::optional<DownloadInfo> expected =
        offered && offered->url == url ? offered : std::optional<DownloadInfo>();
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

bool AppUpdateService::EnsureInstallPermission() {
    using Engine::Platform::Android;
    if (Android::SdkInt() < 26) {
        return true;
    }
    if (Android::CanRequestPackageInstalls()) {
        return true;
    }
    Console::Log("[AppUpdate] нет разрешения на установку — открываю настройки");
    Engine::Platform::AndroidIntent intent;
    intent.action = Android::ACTION_MANAGE_UNKNOWN_APP_SOURCES;
    intent.data = "package:" + Android::PackageName();
    Android::StartActivity(intent);
    return false;
}

void AppUpdateService::InstallApk(const std::filesystem::path& apkPath) {
    using Engine::Platform::Android;
    try {
        const std::string authority = Android::PackageName() + ".fileprovider";
        const std::string uri = Android::GetUriForFile(authority, apkPath);
        Engine::Platform::AndroidIntent intent;
        intent.action = Android::ACTION_VIEW;
        intent.data = uri;
        intent.type = "application/vnd.android.package-archive";
        intent.flags = Android::FLAG_ACTIVITY_NEW_TASK | Android::FLAG_GRANT_READ_URI_PERMISSION;
        Android::StartActivity(intent);
        Console::Log("[AppUpdate] установщик запущен, authority=" + authority);
    } catch (const std::exception& error) {
        Console::Error(std::string("[AppUpdate] не удалось запустить установщик: ") + error.what());
        SetInfo("Установка не запустилась (см. лог)");
    }
}

}  // namespace Services
