// Packs the maps under content/maps into content bundles and writes the content catalog that the
// devserver serves. Run by the build: content_pack <maps folder> <output folder>.
#include "engine/content/BundleWriter.h"

#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Throws when the file can't be opened, which main turns into exit code 1, so a missing asset
// stops the run before the catalog is replaced. An empty file gives an empty vector.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The bundle's version: the MD5 of its bytes as 32 hexadecimal digits (a 128-bit value).
std::string Md5Hex(const std::vector<std::uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

// Exits with 0 on success, 1 when packing throws and 2 on a wrong argument count, so the build can
// tell misuse from bad content.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: content_pack <maps folder> <output folder>\n");
        return 2;
    }
    try {
        const std::filesystem::path source = argv[1];
        const std::filesystem::path output = argv[2];
        // Creates the output folder too, and accepts folders that already exist. It runs before
        // any write because opening an output stream doesn't create folders.
        std::filesystem::create_directories(output / "bundles");

        const std::vector<std::uint8_t> specBytes = ReadFile(source / "catalog.json");
        const nlohmann::json spec = nlohmann::json::parse(specBytes.begin(), specBytes.end());

        nlohmann::json catalog = {{"version", spec.value("version", "0")},
                                  {"channel", spec.value("channel", "dev")},
                                  {"updated_at", "2026-12-26T00:00:00Z"},
                                  {"maps", nlohmann::json::array()},
                                  {"bundles", nlohmann::json::array()}};
        std::string allHashes;
        nlohmann::json platformsByBundle = nlohmann::json::object();
        // Bundles go before maps: the map loop below copies the platform entries gathered here.
        for (const auto& bundle : spec.at("bundles")) {
            const std::string name = bundle.at("name");
            Engine::Content::BundleWriter writer(name);
            for (const auto& dependency : bundle.value("depends_on", nlohmann::json::array())) {
                writer.AddDependency(dependency.get<std::string>());
            }
            for (const auto& file : bundle.at("files")) {
                const std::string asset = file.get<std::string>();
                // The asset's name in the bundle is also its path relative to the maps folder.
                writer.AddAsset(asset, ReadFile(source / asset));
            }
            // The hash and size published below are taken from these bytes, so WriteFile has to
            // put the same bytes on disk.
            const std::vector<std::uint8_t> bytes = writer.Write();
            const std::filesystem::path target = output / "bundles" / (name + ".bundle");
            writer.WriteFile(target);
            const std::string hash = Md5Hex(bytes);
            allHashes += hash;
            const nlohmann::json info = {{"url", "/api/v1/content/bundles/" + name + ".bundle"},
                                         {"hash", hash},
                                         {"size", static_cast<std::int64_t>(bytes.size())}};
            // One packed file serves all three platforms, so they share the same url, hash and
            // size.
            platformsByBundle[name] = {{"android", info}, {"windows", info}, {"webgl", info}};
            catalog["bundles"].push_back({{"name", name},
                                          {"type", bundle.value("type", "")},
                                          {"entry_asset", bundle.value("entry_asset", "")},
                                          {"depends_on", bundle.value("depends_on", nlohmann::json::array())},
                                          {"platforms", platformsByBundle[name]}});
        }
        for (const auto& map : spec.at("maps")) {
            nlohmann::json entry = map;
            const std::string bundleName = map.value("bundle_name", "");
            // Checked first because operator[] on a mutable JSON object inserts a null for an
            // absent key. A map whose bundle isn't listed keeps its entry as written in the source
            // catalog.
            if (platformsByBundle.contains(bundleName)) {
                entry["platforms"] = platformsByBundle[bundleName];
            }
            catalog["maps"].push_back(entry);
        }
        // Hashes the joined hex text of the bundle hashes, 64 characters for two bundles, so
        // reordering the bundles also changes catalog_hash.
        const std::vector<std::uint8_t> hashBytes(allHashes.begin(), allHashes.end());
        catalog["catalog_hash"] = Md5Hex(hashBytes);

        const std::filesystem::path catalogPath = output / "catalog.json";
        // The text goes to a temporary file beside the target and is renamed over it, so a reader
        // doesn't meet a half-written catalog. Closing first flushes the buffered text before the
        // rename.
        std::ofstream file(catalogPath.string() + ".tmp", std::ios::trunc);
        file << catalog.dump(2) << "\n";
        file.close();
        std::filesystem::rename(catalogPath.string() + ".tmp", catalogPath);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "content_pack: %s\n", error.what());
        return 1;
    }
}
