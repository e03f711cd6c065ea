#pragma once
#include "engine/async/Task.h"
#include "engine/scene/Component.h"
#include "game/backend/Update/AppUpdateRecords.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Engine::Net {
class HttpClient;
}
namespace Ui::Update {
class IAppUpdatePrompt;
}

namespace Services {

// Offers and installs a newer Android build: once, when it starts, it asks the metaserver for the
// latest build; when the version differs from this application's it shows the update prompt, whose
// "Обновить" downloads the package to "update.apk" in the persistent data folder and hands it to the
// system package installer. It lives on a persistent object of its own (see Bootstrap) and is not
// registered in any container. Without a prompt, or when the prompt cannot be shown, the package's
// address opens in the browser instead. Main thread only; its coroutines stop with it.
class AppUpdateService final : public Engine::Scene::Component {
public:
    static constexpr const char* Platform = "android";
    static constexpr const char* OBJECT_NAME = "[AppUpdateService]";
    static constexpr const char* APK_FILE_NAME = "update.apk";
    static constexpr double CHECK_TIMEOUT_SECONDS = 10.0;
    // The package download fails when nothing arrives for this long (a slow transfer that keeps
    // receiving goes on), and when it grows past the size limit.
    static constexpr double DOWNLOAD_STALL_SECONDS = 30.0;
    static constexpr std::size_t MAX_PACKAGE_BYTES = 256u * 1024u * 1024u;
    // The longest version text the overlay and the console show; the server's text is cut there.
    static constexpr std::size_t MAX_SHOWN_VERSION = 64;

    AppUpdateService();
    ~AppUpdateService() override;

    // Creates the persistent object "[AppUpdateService]" with this component, injected from container
    // when one is given; for the first scene loaded in the engine runtime. While that object lives
    // (inactive included), later calls do nothing and return null.
    static AppUpdateService* Bootstrap(Engine::Di::Container* container = nullptr);

    // Uses the application's HTTP client when the container has one, else a client of its own, and
    // the container's update prompt.
    void Inject(Engine::Di::Container& container) override;

    Engine::Async::Task<void> CheckAsync();
    void ShowPrompt(std::string version, std::string downloadUrl);
    void StartUpdate(std::string downloadUrl);
    void SetInfo(const std::string& text);

    // The label text of a download progress (0 to 1): "Скачивание… 12%", halves to the even neighbour.
    static std::string ProgressText(float progress);

    // Tests: the prompt to show, in place of the container's.
    void SetPrompt(std::shared_ptr<Ui::Update::IAppUpdatePrompt> updatePrompt);
    // For tests and callers that look: the prompt, while shown.
    bool IsPromptShown() const;
    bool IsDownloading() const { return downloading; }
    // Tests: other download limits.
    void SetDownloadLimits(std::size_t maxBytes, double stallSeconds) {
        maxPackageBytes = maxBytes;
        downloadStallSeconds = stallSeconds;
    }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Async::Task<void> RunCheck();
    Engine::Async::Task<void> DownloadAndInstall(std::string url);
    bool EnsureInstallPermission();
    void InstallApk(const std::filesystem::path& apkPath);
    Engine::Net::HttpClient& Client();

    std::shared_ptr<Engine::Net::HttpClient> http;
    std::shared_ptr<Ui::Update::IAppUpdatePrompt> prompt;
    // One target file: a press while a download runs starts no second one.
    bool downloading = false;
    std::size_t maxPackageBytes = MAX_PACKAGE_BYTES;
    double downloadStallSeconds = DOWNLOAD_STALL_SECONDS;
    // The build the check offered: its size and digest, when the reply gave them, check the download.
    std::optional<DownloadInfo> offered;
    // "Позже" was pressed: the hidden prompt is released at the next frame, outside its own click.
    bool dismissPending = false;
};

}  // namespace Services
