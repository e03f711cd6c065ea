/*
 * Collects assets in memory and packs them with a generated manifest into a zip that Bundle can
 * open. AddAsset only stores; names are checked in Write, which builds the manifest text, adds it
 * as the first entry, adds the assets in the order given and reads the finished archive back out
 * of a memory buffer. WriteFile puts the result of Write on disk.
 */
#include "engine/content/BundleWriter.h"

#include "engine/content/Bundle.h"

#include <zip.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace Engine::Content {
namespace {
constexpr time_t FIXED_MTIME = 1767225600;  // 2026-01-01 00:00 UTC
}

void BundleWriter::AddAsset(std::string assetName, std::vector<std::uint8_t> bytes) {
    assets.push_back({std::move(assetName), std::move(bytes)});
}

void BundleWriter::AddAsset(std::string assetName, const std::string& text) {
    AddAsset(std::move(assetName), std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> BundleWriter::Write() const {
    nlohmann::json manifest = {
        {"name", name}, {"assets", nlohmann::json::array()}, {"dependencies", dependencies}};
    for (const Asset& asset : assets) {
        // The manifest's name is reserved because Write adds that entry itself.
        if (!Bundle::IsSafeEntryName(asset.name) || asset.name == Bundle::MANIFEST) {
            throw BundleError("bundle " + name + ": unsafe asset name " + asset.name);
        }
        manifest["assets"].push_back(asset.name);
    }
    const std::string manifestText = manifest.dump(2);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (target == nullptr) {
        zip_error_fini(&error);
        throw BundleError("bundle " + name + ": cannot create an archive");
    }
    // zip_close releases the archive's own reference to the buffer. This extra one keeps it alive
    // so that the result can be read afterwards.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (archive == nullptr) {
        zip_source_free(target);
        throw BundleError("bundle " + name + ": cannot create an archive");
    }
    auto add = [&](const std::string& entryName, const void* data, std::size_t size) {
        // The source refers to data without copying it, and libzip reads it during zip_close, so
        // manifestText and the assets must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, data, size, 0);
        // Without the overwrite flag a name already in the archive is refused, so adding the same
        // asset twice ends in the error below.
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive, entryName.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds.
            if (source != nullptr) {
                zip_source_free(source);
            }
            zip_discard(archive);
            zip_source_free(target);
            throw BundleError("bundle " + name + ": cannot add " + entryName);
        }
        // A fixed time stamp makes the same content give the same archive, and so the same version.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), FIXED_MTIME, 0);
    };
    add(std::string(Bundle::MANIFEST), manifestText.data(), manifestText.size());
    for (const Asset& asset : assets) {
        add(asset.name, asset.bytes.data(), asset.bytes.size());
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(archive);
        zip_source_free(target);
        throw BundleError("bundle " + name + ": cannot finish the archive");
    }

    std::vector<std::uint8_t> bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A failure in any of these steps leaves bytes empty, which the check after the release turns
    // into an error. That way target is freed on one path.
    if (zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0) {
        bytes.resize(static_cast<std::size_t>(stat.size));
        const zip_int64_t read = zip_source_read(target, bytes.data(), bytes.size());
        zip_source_close(target);
        if (read < 0) {
            bytes.clear();
        } else {
            bytes.resize(static_cast<std::size_t>(read));
        }
    }
    zip_source_free(target);
    if (bytes.empty()) {
        throw BundleError("bundle " + name + ": cannot read the finished archive");
    }
    return bytes;
}

void BundleWriter::WriteFile(const std::filesystem::path& path) const {
    const std::vector<std::uint8_t> bytes = Write();
    std::filesystem::path temporary = path;
    // Appended to the whole name, so "a.bundle" becomes "a.bundle.tmp" in the same folder and the
    // rename need not cross file systems.
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            throw BundleError("cannot write " + temporary.string());
        }
    }
    // The block above has closed the stream by now. Until this step an existing file at path keeps
    // its old content.
    std::filesystem::rename(temporary, path);
}

}  // namespace Engine::Content
