#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace Engine::Platform {
struct Image;
}

namespace Engine::Ui {

class PanelSettings;
class StyleSheet;
class VisualTreeAsset;

// The UI's built-in resources, named by paths under one root folder without their file extension:
// "UI/AuthScreen" is "<root>/UI/AuthScreen.uxml" as markup, "UI/PanelSettings" is
// "<root>/UI/PanelSettings.json", "UI/Backgrounds/hub_bg" is a .png, .jpg or .jpeg picture. A missing
// resource gives null without a message (callers say what was missing); a malformed one gives null
// with a console error naming the file, line and reason. Loaded resources are kept: each load of the
// same name gives the same object, so panel settings changed by one user are seen by all. Main thread.
class UiResources final {
public:
    static constexpr const char* MARKUP_EXTENSION = ".uxml";
    static constexpr const char* STYLE_SHEET_EXTENSION = ".uss";
    static constexpr const char* PANEL_SETTINGS_EXTENSION = ".json";

    // The folder the resource paths start in ("content" by default). Forgets every kept resource.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    static std::shared_ptr<VisualTreeAsset> LoadVisualTreeAsset(const std::string& resourcePath);
    static std::shared_ptr<PanelSettings> LoadPanelSettings(const std::string& resourcePath);
    // A style sheet by resource path (with or without ".uss") or by file path.
    static std::shared_ptr<const StyleSheet> LoadStyleSheet(const std::string& path);
    // A picture by resource path (extension probed) or by file path.
    static std::shared_ptr<const Platform::Image> LoadImage(const std::string& path);

    // The file a resource path names with a given extension (which need not exist).
    static std::filesystem::path FileFor(const std::string& resourcePath, const std::string& extension);

    // Forgets kept resources; objects already handed out stay valid.
    static void ClearCache();
};

}  // namespace Engine::Ui
