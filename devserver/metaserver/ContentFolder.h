#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Devserver::Meta {

// The files the metaserver serves, read from one content folder at each request, so edits show at once:
//   theme/theme.json            the UI theme; "backgrounds" values name files of theme/backgrounds/
//   theme/backgrounds/<file>    background images
//   catalog.json                the content catalog (absent: an empty catalog)
//   bundles/<path>              bundle files the catalog points at
//   downloads/<path>            application packages of the latest-version record
// Relative addresses in the theme and the catalog are made absolute with the server's own origin,
// never with anything taken from a request. Thread-safe (no state but the folder's path).
class ContentFolder {
public:
    explicit ContentFolder(std::filesystem::path folder);

    const std::filesystem::path& Root() const { return root; }

    // The theme with absolute background URLs: `apiBase` + "/ui-theme/backgrounds/" + file name.
    // Throws ApiError 404 when the theme file is missing and 500 when it is not a JSON object.
    nlohmann::json Theme(const std::string& apiBase) const;

    // The catalog as the file holds it, with "catalog_hash" filled (SHA-256 of the file) when absent and
    // relative bundle URLs made absolute: a path beginning with "/" is appended to `origin`, any other
    // relative text is a file of bundles/ under `apiBase` + "/content/bundles/". Without a file: a valid
    // catalog with no maps and no bundles. Throws ApiError 500 when the file is not a JSON object.
    nlohmann::json Catalog(const std::string& origin, const std::string& apiBase) const;

    // A regular file below `folder` (relative to the root) named by a request's `relative` path, or
    // nothing. The path must be plain segments of letters, digits, '_', '-' and '.', none empty or
    // starting with '.', and must stay inside the folder after symbolic links are followed.
    std::optional<std::filesystem::path> ResolveFile(std::string_view folder,
                                                     std::string_view relative) const;

    // Content type of a served file, by its extension.
    static std::string ContentTypeOf(const std::filesystem::path& file);

    // The whole file, or nothing when it cannot be read.
    static std::optional<std::string> ReadFile(const std::filesystem::path& file);

private:
    std::filesystem::path root;
};

}  // namespace Devserver::Meta
