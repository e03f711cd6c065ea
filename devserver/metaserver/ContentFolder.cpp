/*
 * Loads the theme and the catalog from disk and rewrites their relative addresses into absolute
 * ones in the parsed copy, leaving the files untouched. It also maps a request's path to a file
 * below a given folder; ReadFile and ContentTypeOf then supply the bytes and the type for such a
 * path. Theme and Catalog report failure by throwing ApiError, while ResolveFile and ReadFile
 * return nothing and leave the reply to their caller.
 */
#include "devserver/metaserver/ContentFolder.h"

#include "devserver/metaserver/ApiError.h"
#include "devserver/metaserver/Secrets.h"
#include "engine/core/Text.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace Devserver::Meta {

namespace {

bool IsAbsoluteUrl(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// Refusing a leading '.' rules out "." and ".." along with hidden names, while dots further on are
// fine, as in "map.v2.bin". The characters are taken as unsigned char because std::isalnum is
// undefined for negative values.
bool IsSafeSegment(std::string_view segment) {
    return !segment.empty() && segment.front() != '.' &&
           std::all_of(segment.begin(), segment.end(), [](unsigned char c) {
               return std::isalnum(c) != 0 || c == '_' || c == '-' || c == '.';
           });
}

// Makes the "url" of each platform entry under `platforms` absolute.
void CompletePlatformUrls(nlohmann::json& owner, const std::string& origin, const std::string& bundlesBase) {
    // The tests must run in this order: on a mutable JSON object operator[] inserts a missing key,
    // and on most other JSON values it throws. Entries of an unexpected shape are left as they
    // are.
    if (!owner.is_object() || !owner.contains("platforms") || !owner["platforms"].is_object()) {
        return;
    }
    for (auto& [platform, info] : owner["platforms"].items()) {
        if (!info.is_object() || !info.contains("url") || !info["url"].is_string()) {
            continue;
        }
        const std::string url = info["url"].get<std::string>();
        if (url.empty() || IsAbsoluteUrl(url)) {
            continue;
        }
        // "/x/a.bin" becomes origin + "/x/a.bin", and "a.bin" becomes bundlesBase + "a.bin";
        // bundlesBase must therefore end in '/', as Catalog builds it.
        info["url"] = url.front() == '/' ? origin + url : bundlesBase + url;
    }
}

}  // namespace

ContentFolder::ContentFolder(std::filesystem::path folder) : root(std::move(folder)) {}

std::optional<std::string> ContentFolder::ReadFile(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream text;
    // For an empty file this sets the fail bit on `text`, not on `stream`, so the result is an
    // empty string rather than nothing.
    text << stream.rdbuf();
    if (stream.bad()) {
        return std::nullopt;
    }
    return std::move(text).str();
}

nlohmann::json ContentFolder::Theme(const std::string& apiBase) const {
    const auto text = ReadFile(root / "theme" / "theme.json");
    if (!text) {
        throw ApiError(404, "Тема не найдена");
    }
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // either, so one test covers both broken JSON and JSON of another kind.
    nlohmann::json theme = nlohmann::json::parse(*text, nullptr, false);
    if (!theme.is_object()) {
        throw ApiError(500, "Файл темы повреждён");
    }
    if (theme.contains("backgrounds") && theme["backgrounds"].is_object()) {
        for (auto& [key, value] : theme["backgrounds"].items()) {
            if (value.is_string() && !value.get<std::string>().empty() &&
                !IsAbsoluteUrl(value.get<std::string>())) {
                // `value` refers into `theme`, so the assignment changes the returned document.
                // Empty, absolute and non-string values stay as the file has them.
                value = apiBase + "/ui-theme/backgrounds/" + value.get<std::string>();
            }
        }
    }
    return theme;
}

nlohmann::json ContentFolder::Catalog(const std::string& origin, const std::string& apiBase) const {
    const auto text = ReadFile(root / "catalog.json");
    if (!text) {
        nlohmann::json empty = {{"version", "0"},
                                {"channel", "dev"},
                                {"updated_at", "1970-01-01T00:00:00Z"},
                                {"maps", nlohmann::json::array()},
                                {"bundles", nlohmann::json::array()}};
        // Hashed before the key is added, so the hash covers the other fields only and is the same
        // on every request.
        empty["catalog_hash"] = Secrets::Sha256Hex(empty.dump());
        return empty;
    }
    nlohmann::json catalog = nlohmann::json::parse(*text, nullptr, false);
    if (!catalog.is_object()) {
        throw ApiError(500, "Каталог контента повреждён");
    }
    // An explicit null counts as absent; any other value in the file is kept. The hash is taken
    // over the raw text, so it changes even with a whitespace edit but does not depend on the
    // addresses filled in below.
    if (!catalog.contains("catalog_hash") || catalog["catalog_hash"].is_null()) {
        catalog["catalog_hash"] = Secrets::Sha256Hex(*text);
    }
    const std::string bundlesBase = apiBase + "/content/bundles/";
    for (const char* list : {"maps", "bundles"}) {
        if (catalog.contains(list) && catalog[list].is_array()) {
            for (auto& entry : catalog[list]) {
                CompletePlatformUrls(entry, origin, bundlesBase);
            }
        }
    }
    return catalog;
}

std::optional<std::filesystem::path> ContentFolder::ResolveFile(std::string_view folder,
                                                                std::string_view relative) const {
    std::filesystem::path candidate = root / folder;
    std::size_t start = 0;
    // Each segment is checked before it is joined to the candidate. "a/b.png" gives "a", then
    // "b.png"; an empty path, "/a" and "a/" each produce an empty segment and are refused.
    while (true) {
        const std::size_t slash = relative.find('/', start);
        const std::string_view segment =
            relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!IsSafeSegment(segment)) {
            return std::nullopt;
        }
        candidate /= std::string(segment);
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    std::error_code error;
    // The base is resolved as well, so that the comparison below still holds when the content
    // folder is itself reached through a link. canonical also fails for a path that does not
    // exist, which ends here as nothing instead of an exception.
    const auto base = std::filesystem::canonical(root / folder, error);
    if (error) {
        return std::nullopt;
    }
    const auto resolved = std::filesystem::canonical(candidate, error);
    if (error || !std::filesystem::is_regular_file(resolved, error)) {
        return std::nullopt;
    }
    // Compares whole path components, not text: with base /c/bundles, the file /c/bundles2/x stops
    // at the second name and is refused, though its text begins with the same characters. Only
    // when all components of the base are matched does the file lie below it.
    const auto [baseEnd, inside] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (baseEnd != base.end()) {
        return std::nullopt;  // a link led outside the folder
    }
    return resolved;
}

std::string ContentFolder::ContentTypeOf(const std::filesystem::path& file) {
    // Lower-cased first, so "A.PNG" is served like "a.png". Only the last extension counts, and an
    // unlisted or missing one falls through to the generic binary type.
    const std::string extension = Engine::Text::ToLower(file.extension().string());
    if (extension == ".jpg" || extension == ".jpeg") {
        return "image/jpeg";
    }
    if (extension == ".png") {
        return "image/png";
    }
    if (extension == ".json") {
        return "application/json";
    }
    if (extension == ".apk") {
        return "application/vnd.android.package-archive";
    }
    return "application/octet-stream";
}

}  // namespace Devserver::Meta
