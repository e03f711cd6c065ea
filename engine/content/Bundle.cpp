/*
 * Opens a zip archive held in memory, checks it against the limits and name rules, and hands out
 * the assets its manifest lists. OpenFile passes the file's bytes to OpenMemory, which opens the
 * zip, lets the constructor vet the entries and then parses the manifest, so a caller gets a
 * bundle only once all of that passed. Later loads look the name up in the manifest's list and
 * inflate the entry anew. Unload drops the archive but keeps the name and lists.
 */
#include "engine/content/Bundle.h"

#include <zip.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace Engine::Content {

struct Bundle::Archive {
    std::vector<std::uint8_t> bytes;  // must outlive the zip handle reading from it
    zip_t* handle = nullptr;
    std::vector<std::string> entries;
    // The body runs before the members are destroyed, so the handle is closed while bytes still
    // exists.
    ~Archive() {
        if (handle != nullptr) {
            zip_discard(handle);
        }
    }
};

namespace {

std::unique_ptr<Bundle::Archive> OpenArchive(std::vector<std::uint8_t> bytes, const std::string& label) {
    auto archive = std::make_unique<Bundle::Archive>();
    // The source created below points into this buffer without copying it, and its 0 flag leaves
    // ownership here, so the bytes must be in their final place first.
    archive->bytes = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &error);
    if (source == nullptr) {
        // The text belongs to the error object, so it is copied before zip_error_fini releases it.
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw BundleError("bundle " + label + ": " + reason);
    }
    // ZIP_CHECKCONS makes libzip run extra consistency checks on opening. A successful open takes
    // over the source; after a failed one it is still ours to free.
    archive->handle = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive->handle == nullptr) {
        zip_source_free(source);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw BundleError("bundle " + label + " is not a readable zip archive: " + reason);
    }
    zip_error_fini(&error);
    return archive;
}

}  // namespace

std::shared_ptr<Bundle> Bundle::OpenMemory(std::vector<std::uint8_t> bytes, std::string label,
                                           BundleLimits limits) {
    if (bytes.size() > limits.maxTotalBytes) {
        throw BundleError("bundle " + label + " is larger than allowed");
    }
    auto archive = OpenArchive(std::move(bytes), label);
    std::shared_ptr<Bundle> bundle(new Bundle(std::move(archive), std::move(label), limits));
    bundle->ReadManifest();
    return bundle;
}

std::shared_ptr<Bundle> Bundle::OpenFile(const std::filesystem::path& path, BundleLimits limits) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        throw BundleError("bundle " + path.string() + " cannot be read: " + error.message());
    }
    // Compared before the buffer is allocated; a file of exactly maxTotalBytes passes.
    if (size > limits.maxTotalBytes) {
        throw BundleError("bundle " + path.string() + " is larger than allowed");
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that shrank after its size was taken gives a short read, which sets the fail state
    // and ends here.
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        throw BundleError("bundle " + path.string() + " cannot be read");
    }
    return OpenMemory(std::move(bytes), path.filename().string(), limits);
}

// When a check throws, the archive member is already constructed, so its destructor closes the
// zip. Folder entries count towards maxEntries although they are skipped below.
Bundle::Bundle(std::unique_ptr<Archive> openedArchive, std::string archiveLabel, BundleLimits bundleLimits)
    : archive(std::move(openedArchive)), label(std::move(archiveLabel)), limits(bundleLimits) {
    const zip_int64_t count = zip_get_num_entries(archive->handle, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) {
        throw BundleError("bundle " + label + " has too many entries");
    }
    std::set<std::string> seen;
    std::uint64_t total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive->handle, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_NAME) == 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
            throw BundleError("bundle " + label + " has an unreadable entry");
        }
        const std::string entryName = stat.name;
        if (!entryName.empty() && entryName.back() == '/') {
            continue;  // a folder entry carries no data
        }
        if (!IsSafeEntryName(entryName)) {
            throw BundleError("bundle " + label + " has an unsafe entry name: " + entryName);
        }
        if (!seen.insert(entryName).second) {
            throw BundleError("bundle " + label + " holds the entry " + entryName + " twice");
        }
        if (stat.size > limits.maxEntryBytes) {
            throw BundleError("bundle " + label + ": entry " + entryName + " is larger than allowed");
        }
        // These are the declared unpacked sizes; nothing is inflated yet. With the default limits
        // eight entries of 64 MiB reach 512 MiB exactly and pass, and a ninth is refused although
        // it is within its own limit.
        total += stat.size;
        if (total > limits.maxTotalBytes) {
            throw BundleError("bundle " + label + " unpacks to more than allowed");
        }
        archive->entries.push_back(entryName);
    }
}

Bundle::~Bundle() = default;

bool Bundle::IsSafeEntryName(std::string_view entryName) {
    if (entryName.empty() || entryName.size() > 512 || entryName.front() == '/') {
        return false;
    }
    if (entryName.find('\\') != std::string_view::npos || entryName.find(':') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The <= lets a trailing slash be seen as an empty last part: for "a/" start becomes 2, equal
    // to the size, and the name is refused. For "a" start becomes 2, past the size of 1, and the
    // loop ends.
    while (start <= entryName.size()) {
        const std::size_t end = std::min(entryName.find('/', start), entryName.size());
        const std::string_view part = entryName.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        for (const char c : part) {
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed
            // and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

std::vector<std::uint8_t> Bundle::ReadEntry(std::string_view entryName) const {
    if (!archive) {
        throw BundleError("bundle " + label + " is unloaded");
    }
    const std::string wanted(entryName);
    // entries holds just the names the constructor accepted, so a folder entry cannot be read.
    if (std::find(archive->entries.begin(), archive->entries.end(), wanted) == archive->entries.end()) {
        throw BundleError("bundle " + label + " has no entry " + wanted);
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive->handle, wanted.c_str(), ZIP_FL_ENC_RAW, &stat) != 0) {
        throw BundleError("bundle " + label + ": entry " + wanted + " is unreadable");
    }
    zip_file_t* file = zip_fopen(archive->handle, wanted.c_str(), ZIP_FL_ENC_RAW);
    if (file == nullptr) {
        throw BundleError("bundle " + label + ": entry " + wanted + " cannot be opened");
    }
    // The declared size was bounded when the archive was opened; read one byte more to catch a lie.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size) + 1);
    // For a declared size of 10 up to 11 bytes are asked for: a longer entry returns 11, a shorter
    // one fewer than 10, and both fail the comparison below.
    const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        throw BundleError("bundle " + label + ": entry " + wanted + " is corrupt");
    }
    bytes.resize(static_cast<std::size_t>(read));
    return bytes;
}

// Reads through ReadEntry because LoadBytes accepts only names in assets, which is still empty at
// this point.
void Bundle::ReadManifest() {
    const std::vector<std::uint8_t> bytes = ReadEntry(MANIFEST);
    nlohmann::json manifest;
    try {
        manifest = nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::exception& error) {
        throw BundleError("bundle " + label + " has a malformed manifest: " + error.what());
    }
    if (!manifest.is_object() || !manifest.contains("name") || !manifest["name"].is_string()) {
        throw BundleError("bundle " + label + " has a manifest without a name");
    }
    name = manifest["name"].get<std::string>();
    // A missing key gives an empty list, so both lists are optional; a key of the wrong type is an
    // error.
    auto readNames = [this, &manifest](const char* key) {
        std::vector<std::string> names;
        if (!manifest.contains(key)) {
            return names;
        }
        if (!manifest[key].is_array()) {
            throw BundleError("bundle " + label + ": manifest \"" + key + "\" is not a list");
        }
        for (const auto& item : manifest[key]) {
            if (!item.is_string()) {
                throw BundleError("bundle " + label + ": manifest \"" + key + "\" holds a non-text entry");
            }
            names.push_back(item.get<std::string>());
        }
        return names;
    };
    assets = readNames("assets");
    dependencies = readNames("dependencies");
    // Checked at opening so that a missing asset shows up here and not at its first load.
    // Dependencies are only recorded.
    for (const std::string& asset : assets) {
        if (std::find(archive->entries.begin(), archive->entries.end(), asset) == archive->entries.end()) {
            throw BundleError("bundle " + label + " lists the asset " + asset + " but does not hold it");
        }
    }
}

// Asks the manifest's list, not the archive, so the answer stays the same after Unload and an
// unlisted entry counts as absent.
bool Bundle::Contains(std::string_view assetName) const {
    return std::find(assets.begin(), assets.end(), assetName) != assets.end();
}

std::vector<std::uint8_t> Bundle::LoadBytes(std::string_view assetName) const {
    if (!Contains(assetName)) {
        throw BundleError("bundle " + name + " has no asset " + std::string(assetName));
    }
    return ReadEntry(assetName);
}

std::string Bundle::LoadText(std::string_view assetName) const {
    const std::vector<std::uint8_t> bytes = LoadBytes(assetName);
    return std::string(bytes.begin(), bytes.end());
}

void Bundle::Unload() {
    // Closes the zip and frees its bytes. ReadEntry and IsLoaded recognise the unloaded state by
    // this null pointer.
    archive.reset();
}

}  // namespace Engine::Content
