#include "game/maps/interfaces/ContentCatalog.h"

#include <nlohmann/json.hpp>

namespace Models {
namespace {

using Json = nlohmann::json;

std::optional<std::string> Text(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::optional<ContentBundleInfo> BundleInfo(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_object()) {
        return std::nullopt;
    }
    ContentBundleInfo info;
    info.url = Text(*found, "url");
    info.hash = Text(*found, "hash");
    if (const auto size = found->find("size"); size != found->end() && size->is_number_integer()) {
        info.size = size->get<std::int64_t>();
    }
    return info;
}

std::optional<ContentPlatforms> Platforms(const Json& object) {
    const auto found = object.find("platforms");
    if (found == object.end() || !found->is_object()) {
        return std::nullopt;
    }
    ContentPlatforms platforms;
    platforms.webgl = BundleInfo(*found, "webgl");
    platforms.android = BundleInfo(*found, "android");
    platforms.windows = BundleInfo(*found, "windows");
    return platforms;
}

struct TooLarge {};

template <typename T, typename Read>
std::optional<std::vector<std::shared_ptr<T>>> List(const Json& object, const char* key, Read read) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) {
        return std::nullopt;
    }
    if (found->size() > ContentCatalog::MAX_ENTRIES) {
        throw TooLarge{};
    }
    std::vector<std::shared_ptr<T>> items;
    items.reserve(found->size());
    for (const Json& item : *found) {
        items.push_back(item.is_object() ? std::make_shared<T>(read(item)) : nullptr);
    }
    return items;
}

}  // namespace

std::shared_ptr<ContentCatalog> ContentCatalog::Parse(std::string_view json) {
    const Json root = Json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        return nullptr;
    }
    auto catalog = std::make_shared<ContentCatalog>();
    catalog->version = Text(root, "version");
    catalog->catalog_hash = Text(root, "catalog_hash");
    catalog->channel = Text(root, "channel");
    catalog->updated_at = Text(root, "updated_at");
    try {
        catalog->maps = List<ContentMapInfo>(root, "maps", [](const Json& item) {
            ContentMapInfo map;
            map.slug = Text(item, "slug");
            map.name = Text(item, "name");
            map.bundle_name = Text(item, "bundle_name");
            map.location_slug = Text(item, "location_slug");
            map.entry_asset = Text(item, "entry_asset");
            map.platforms = Platforms(item);
            return map;
        });
        catalog->bundles = List<ContentBundleEntry>(root, "bundles", [](const Json& item) {
            ContentBundleEntry entry;
            entry.name = Text(item, "name");
            entry.type = Text(item, "type");
            entry.entry_asset = Text(item, "entry_asset");
            if (const auto found = item.find("depends_on"); found != item.end() && found->is_array()) {
                if (found->size() > MAX_ENTRIES) {
                    throw TooLarge{};
                }
                std::vector<std::string> names;
                for (const Json& name : *found) {
                    if (name.is_string()) {
                        names.push_back(name.get<std::string>());
                    }
                }
                entry.depends_on = std::move(names);
            }
            entry.platforms = Platforms(item);
            return entry;
        });
    } catch (const TooLarge&) {
        return nullptr;
    }
    return catalog;
}

}  // namespace Models
