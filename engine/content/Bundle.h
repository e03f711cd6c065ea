#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Content {

// Why a bundle could not be opened or an asset read; the text names the archive and the entry.
class BundleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bounds applied to every archive before anything is allocated for it.
struct BundleLimits {
    std::size_t maxEntries = 4096;
    std::uint64_t maxEntryBytes = 64ull * 1024 * 1024;
    std::uint64_t maxTotalBytes = 512ull * 1024 * 1024;
};

// A content bundle: a zip archive whose "manifest.json" names the bundle, lists its assets in order
// and names the bundles it depends on. Entry names are checked when the archive is opened: no absolute
// paths, no "..", no backslashes, no duplicates. The archive is read into memory once; assets are
// inflated on demand. Not thread-safe; main thread use.
class Bundle final {
public:
    static constexpr std::string_view MANIFEST = "manifest.json";

    // Throws BundleError for an unreadable, malformed, oversized or hostile archive.
    static std::shared_ptr<Bundle> OpenFile(const std::filesystem::path& path, BundleLimits limits = {});
    static std::shared_ptr<Bundle> OpenMemory(std::vector<std::uint8_t> bytes, std::string label,
                                              BundleLimits limits = {});

    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    const std::string& Name() const { return name; }
    // The assets of the manifest, in its order.
    const std::vector<std::string>& AssetNames() const { return assets; }
    const std::vector<std::string>& Dependencies() const { return dependencies; }
    bool Contains(std::string_view assetName) const;

    // The bytes of an asset; throws BundleError when the bundle has no such asset or it is unreadable.
    std::vector<std::uint8_t> LoadBytes(std::string_view assetName) const;
    std::string LoadText(std::string_view assetName) const;

    // Whether an archive entry name is safe to use as a relative path.
    static bool IsSafeEntryName(std::string_view entryName);

    // Releases the archive; later loads throw. Called when the bundle is unloaded.
    void Unload();
    bool IsLoaded() const { return archive != nullptr; }

    // The opened archive; defined with the implementation.
    struct Archive;

private:
    Bundle(std::unique_ptr<Archive> openedArchive, std::string archiveLabel, BundleLimits bundleLimits);
    void ReadManifest();
    std::vector<std::uint8_t> ReadEntry(std::string_view entryName) const;

    std::unique_ptr<Archive> archive;
    std::string label;
    BundleLimits limits;
    std::string name;
    std::vector<std::string> assets;
    std::vector<std::string> dependencies;
};

}  // namespace Engine::Content
