/*
 * Reads the catalog text into typed records. Parse builds the JSON tree and passes its objects to
 * small readers, one for each kind of value, which share one rule: a missing or null key gives an
 * absent value, and a wrong type throws Refused. Parse catches that in one place and returns null,
 * so a caller gets either a complete catalog or none, not a partly filled one.
 */
#include "game/maps/interfaces/ContentCatalog.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace Models {
namespace {

using Json = nlohmann::json;

// A catalog that cannot be read as a whole: too large, or a listed field of the wrong type.
struct Refused {};

// A listed key that is present and not null: its value must be of the field's type.
const Json* Field(const Json& object, const char* key) {
    // Needs a JSON object, which callers have checked beforehand. Null and missing are made equal
    // here, so the other readers handle one case.
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

std::optional<std::string> Text(const Json& object, const char* key) {
    const Json* value = Field(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    // No conversion is made: "version": "3" is read, "version": 3 refuses the whole catalog.
    if (!value->is_string()) {
        throw Refused{};
    }
    return value->get<std::string>();
}

const Json* Object(const Json& object, const char* key) {
    const Json* value = Field(object, key);
    if (value != nullptr && !value->is_object()) {
        throw Refused{};
    }
    return value;
}

const Json* Array(const Json& object, const char* key) {
    const Json* value = Field(object, key);
    if (value == nullptr) {
        return nullptr;
    }
    // The limit holds for each array by itself, nested ones included: 10000 entries pass, 10001
    // are refused.
    if (!value->is_array() || value->size() > ContentCatalog::MAX_ENTRIES) {
        throw Refused{};
    }
    return value;
}

std::optional<ContentBundleInfo> BundleInfo(const Json& object, const char* key) {
    const Json* found = Object(object, key);
    if (found == nullptr) {
        return std::nullopt;
    }
    ContentBundleInfo info;
    info.url = Text(*found, "url");
    info.hash = Text(*found, "hash");
    if (const Json* size = Field(*found, "size")) {
        // Non-negative integers are parsed as unsigned, so one above the signed maximum must be
        // caught before the conversion: 9223372036854775807 passes, 9223372036854775808 is
        // refused. A fraction such as 1.5 fails the integer test, while a negative integer passes.
        const bool fits = size->is_number_integer() &&
                          (!size->is_number_unsigned() ||
                           size->get<std::uint64_t>() <=
                               static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
        if (!fits) {
            throw Refused{};
        }
        info.size = size->get<std::int64_t>();
    }
    return info;
}

std::optional<ContentPlatforms> Platforms(const Json& object) {
    const Json* found = Object(object, "platforms");
    if (found == nullptr) {
        return std::nullopt;
    }
    // A "platforms" object without any of these keys gives a present record with three absent
    // members, which differs from a missing "platforms".
    ContentPlatforms platforms;
    platforms.webgl = BundleInfo(*found, "webgl");
    platforms.android = BundleInfo(*found, "android");
    platforms.windows = BundleInfo(*found, "windows");
    return platforms;
}

// Reads an array of objects into shared records, with read building one record from one object. An
// absent array stays distinct from an empty one, which gives an empty vector.
template <typename T, typename Read>
std::optional<std::vector<std::shared_ptr<T>>> List(const Json& object, const char* key, Read read) {
    const Json* found = Array(object, key);
    if (found == nullptr) {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<T>> items;
    items.reserve(found->size());
    for (const Json& item : *found) {
        if (item.is_null()) {
            // The null keeps its place, so positions match the JSON array; users of the list must
            // test each pointer.
            items.push_back(nullptr);
        } else if (item.is_object()) {
            items.push_back(std::make_shared<T>(read(item)));
        } else {
            throw Refused{};
        }
    }
    return items;
}

}  // namespace

std::shared_ptr<ContentCatalog> ContentCatalog::Parse(std::string_view json) {
    // The false argument makes a syntax error return a discarded value instead of throwing, which
    // the next test turns into null.
    const Json root = Json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        return nullptr;
    }
    auto catalog = std::make_shared<ContentCatalog>();
    try {
        catalog->version = Text(root, "version");
        catalog->catalog_hash = Text(root, "catalog_hash");
        catalog->channel = Text(root, "channel");
        catalog->updated_at = Text(root, "updated_at");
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
            // Unlike the record lists, null names are dropped here: ["a", null, "b"] gives two
            // names. A number or an object among them refuses the catalog.
            if (const Json* found = Array(item, "depends_on")) {
                std::vector<std::string> names;
                for (const Json& name : *found) {
                    if (name.is_string()) {
                        names.push_back(name.get<std::string>());
                    } else if (!name.is_null()) {
                        throw Refused{};
                    }
                }
                entry.depends_on = std::move(names);
            }
            entry.platforms = Platforms(item);
            return entry;
        });
    } catch (const Refused&) {
        // One bad field at any depth ends here, and the records read so far are released with the
        // catalog.
        return nullptr;
    }
    return catalog;
}

}  // namespace Models
