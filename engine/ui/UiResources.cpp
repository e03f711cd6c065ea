/*
 * Loads UI resources from disk once and shares them through one process-wide cache with a map per
 * kind of resource. A loader looks in its map, otherwise finds and reads the file, parses it and
 * stores the object. A missing file leaves no entry, so the next call for that name goes to the
 * disk again. Markup, settings and pictures are keyed by the name as the caller wrote it, style
 * sheets by the file the name resolved to. Nothing here locks, so calls must not overlap between
 * threads.
 */
#include "engine/ui/UiResources.h"

#include "engine/core/Console.h"
#include "engine/platform/Image.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/StyleSheet.h"
#include "engine/ui/VisualTreeAsset.h"

#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace Engine::Ui {

namespace {

struct Cache {
    std::filesystem::path root = "content";
    std::map<std::string, std::shared_ptr<VisualTreeAsset>> markups;
    std::map<std::string, std::shared_ptr<PanelSettings>> panelSettings;
    std::map<std::string, std::shared_ptr<const StyleSheet>> styleSheets;
    std::map<std::string, std::shared_ptr<const Platform::Image>> images;
};

// Built on the first call, so a load made during static initialization already finds it usable.
Cache& State() {
    // Never destroyed: panels of kept settings may be used until the process ends.
    static auto* cache = new Cache();
    return *cache;
}

// A missing or unopenable file gives nullopt, while an empty file gives an empty string and goes
// on to the parser. The error_code overload makes a failed file query count as "not a file"
// instead of throwing.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

bool IsFile(const std::filesystem::path& path) {
    std::error_code code;
    return std::filesystem::is_regular_file(path, code);
}

}  // namespace

void UiResources::SetRoot(std::filesystem::path root) {
    Cache& cache = State();
    cache.root = std::move(root);
    // Markup, settings and picture keys leave the root out, so without this a name would keep
    // returning the object from the old folder.
    ClearCache();
}

const std::filesystem::path& UiResources::Root() {
    return State().root;
}

void UiResources::ClearCache() {
    Cache& cache = State();
    cache.markups.clear();
    cache.panelSettings.clear();
    cache.styleSheets.clear();
    cache.images.clear();
}

std::filesystem::path UiResources::FileFor(const std::string& resourcePath, const std::string& extension) {
    // The extension is appended, not substituted, so a dot in the name survives: "hub.v2" with
    // ".png" becomes "<root>/hub.v2.png".
    return State().root / (resourcePath + extension);
}

std::shared_ptr<VisualTreeAsset> UiResources::LoadVisualTreeAsset(const std::string& resourcePath) {
    Cache& cache = State();
    if (const auto found = cache.markups.find(resourcePath); found != cache.markups.end()) {
        return found->second;
    }
    const std::filesystem::path file = FileFor(resourcePath, MARKUP_EXTENSION);
    const std::optional<std::string> text = ReadFile(file);
    if (!text) {
        return nullptr;
    }
    std::string error;
    auto asset = VisualTreeAsset::Parse(*text, resourcePath + MARKUP_EXTENSION, error, file.parent_path());
    if (!asset) {
        Console::Error("Malformed markup " + error);
        return nullptr;
    }
    cache.markups.emplace(resourcePath, asset);
    return asset;
}

std::shared_ptr<PanelSettings> UiResources::LoadPanelSettings(const std::string& resourcePath) {
    Cache& cache = State();
    if (const auto found = cache.panelSettings.find(resourcePath); found != cache.panelSettings.end()) {
        return found->second;
    }
    const std::filesystem::path file = FileFor(resourcePath, PANEL_SETTINGS_EXTENSION);
    const std::optional<std::string> text = ReadFile(file);
    if (!text) {
        return nullptr;
    }
    auto settings = std::make_shared<PanelSettings>();
    std::string error;
    if (!settings->LoadFromJson(*text, error)) {
        Console::Error("Malformed panel settings " + file.string() + ": " + error);
        return nullptr;
    }
    cache.panelSettings.emplace(resourcePath, settings);
    return settings;
}

std::shared_ptr<const StyleSheet> UiResources::LoadStyleSheet(const std::string& path) {
    Cache& cache = State();
    std::filesystem::path file(path);
    // Tries the path as given, then under the root, then under the root with the extension added.
    if (!IsFile(file)) {
        file = State().root / path;
        if (!IsFile(file)) {
            file = FileFor(path, STYLE_SHEET_EXTENSION);
        }
    }
    // The key is the resolved file, so with the root "content" and a file UI/Main.uss in it,
    // "UI/Main" and "UI/Main.uss" both become "content/UI/Main.uss" and share one sheet.
    // Normalizing is textual and does not follow links.
    const std::string key = file.lexically_normal().string();
    if (const auto found = cache.styleSheets.find(key); found != cache.styleSheets.end()) {
        return found->second;
    }
    const std::optional<std::string> text = ReadFile(file);
    if (!text) {
        return nullptr;
    }
    StyleSheet::ParseResult result = StyleSheet::Parse(*text, file.string(), file.parent_path());
    // Errors are logged but do not end the load: the sheet the parser returned is still kept and
    // handed out.
    for (const std::string& error : result.errors) {
        Console::Error("Style sheet error " + error);
    }
    std::shared_ptr<const StyleSheet> sheet = result.sheet;
    cache.styleSheets.emplace(key, sheet);
    return sheet;
}

std::shared_ptr<const Platform::Image> UiResources::LoadImage(const std::string& path) {
    Cache& cache = State();
    if (const auto found = cache.images.find(path); found != cache.images.end()) {
        return found->second;
    }
    std::filesystem::path file(path);
    if (!IsFile(file)) {
        file.clear();
        // The first existing file wins, so hub_bg.png hides hub_bg.jpg. The empty extension comes
        // first for names that already carry one.
        for (const char* extension : {"", ".png", ".jpg", ".jpeg"}) {
            const std::filesystem::path candidate = FileFor(path, extension);
            if (IsFile(candidate)) {
                file = candidate;
                break;
            }
        }
    }
    if (file.empty()) {
        return nullptr;
    }
    auto image = std::make_shared<Platform::Image>(Platform::Image::LoadFromFile(file.string()));
    // An empty picture counts as a failed load and is not cached.
    if (image->Empty()) {
        return nullptr;
    }
    cache.images.emplace(path, image);
    return image;
}

}  // namespace Engine::Ui
