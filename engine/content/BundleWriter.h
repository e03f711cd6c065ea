#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine::Content {

// Builds a bundle archive: a "manifest.json" with the bundle's name, its assets in the order they were
// added and its dependencies, then one entry per asset. Used by the build's packing tool and by tests.
class BundleWriter final {
public:
    explicit BundleWriter(std::string bundleName) : name(std::move(bundleName)) {}

    void AddDependency(std::string bundleName) { dependencies.push_back(std::move(bundleName)); }
    void AddAsset(std::string assetName, std::vector<std::uint8_t> bytes);
    void AddAsset(std::string assetName, const std::string& text);

    // The archive's bytes; throws BundleError when an asset name is unsafe or zip writing fails.
    std::vector<std::uint8_t> Write() const;
    // Writes to a temporary file beside path and renames it into place.
    void WriteFile(const std::filesystem::path& path) const;

private:
    struct Asset {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    std::string name;
    std::vector<std::string> dependencies;
    std::vector<Asset> assets;
};

}  // namespace Engine::Content
