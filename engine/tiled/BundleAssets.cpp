/*
 * Turns entries of a content bundle into typed assets and remembers the outcome by name. The
 * public loaders go through LoadEntry, which answers from its cache or picks LoadMap, LoadTileset,
 * LoadPicture or plain text by extension. Those three get their pictures through BuildMapTiles, so
 * a tileset or a lone picture is first wrapped in a small map. Resolver also searches the bundle's
 * dependencies, while an asset asked for by name must be in the bundle itself. An exception from a
 * loader ends in LoadEntry as a console error and an empty entry.
 */
#include "engine/tiled/BundleAssets.h"

#include "engine/core/Console.h"
#include "engine/core/Text.h"
#include "engine/tiled/MapTemplate.h"

#include <set>

namespace Engine::Tiled {
namespace {

// The dot counts only after the last slash: "maps.v2/readme" has no extension, while
// "maps/Town.TMX" gives ".tmx", so callers compare with lower-case names only.
std::string ExtensionOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    return Engine::Text::ToLower(std::string_view(name).substr(dot));
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

BundleAssets::BundleAssets(std::shared_ptr<Engine::Content::Bundle> contentBundle, BundleLookup dependencies)
    : bundle(std::move(contentBundle)), lookup(std::move(dependencies)) {}

FileResolver BundleAssets::Resolver() const {
    // The bundle pointer and the lookup are captured by copy, so the resolver stays usable after
    // this BundleAssets is gone.
    return [root = bundle,
            lookup = lookup](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
        std::vector<std::shared_ptr<Engine::Content::Bundle>> pending{root};
        std::set<std::string> seen;
        while (!pending.empty()) {
            // Taken from the front and added at the back: the bundle's direct dependencies are
            // searched before the dependencies of those.
            std::shared_ptr<Engine::Content::Bundle> current = pending.front();
            pending.erase(pending.begin());
            // A null from the lookup is dropped here. The names already seen also end the search
            // when bundles depend on each other in a circle.
            if (!current || !current->IsLoaded() || !seen.insert(current->Name()).second) {
                continue;
            }
            if (current->Contains(path)) {
                try {
                    return current->LoadBytes(path);
                } catch (const Engine::Content::BundleError& error) {
                    Engine::Console::Error(std::string("[BundleAssets] ") + error.what());
                    // The first bundle that contains the path decides: a failed read ends the
                    // search instead of trying a dependency with the same path.
                    return std::nullopt;
                }
            }
            if (lookup) {
                for (const std::string& dependency : current->Dependencies()) {
                    pending.push_back(lookup(dependency));
                }
            }
        }
        return std::nullopt;
    };
}

std::shared_ptr<Asset> BundleAssets::Load(const std::string& name) {
    return LoadEntry(name).main;
}

std::shared_ptr<TemplateAsset> BundleAssets::LoadTemplate(const std::string& name) {
    // These checks come before LoadEntry because it would log an error for an absent name and
    // would load an asset of another kind.
    if (!bundle || !bundle->IsLoaded() || !bundle->Contains(name) || ExtensionOf(name) != ".tmx") {
        return nullptr;
    }
    return std::dynamic_pointer_cast<TemplateAsset>(LoadEntry(name).main);
}

std::vector<std::shared_ptr<Asset>> BundleAssets::LoadWithSubAssets(const std::string& name) {
    // The reference points into the cache. It stays valid because entries are never erased and a
    // std::map does not move its nodes on insertion.
    const Loaded& entry = LoadEntry(name);
    std::vector<std::shared_ptr<Asset>> all;
    if (entry.main) {
        all.push_back(entry.main);
        all.insert(all.end(), entry.subAssets.begin(), entry.subAssets.end());
    }
    return all;
}

const BundleAssets::Loaded& BundleAssets::LoadEntry(const std::string& name) {
    if (auto found = loaded.find(name); found != loaded.end()) {
        return found->second;
    }
    Loaded entry;
    if (!bundle || !bundle->IsLoaded() || !bundle->Contains(name)) {
        Engine::Console::Error("[BundleAssets] bundle '" + (bundle ? bundle->Name() : std::string()) +
                               "' has no asset '" + name + "'");
    } else {
        // Whatever a loader throws is caught here, so a broken asset gives its caller a null main
        // and not an exception.
        try {
            const std::string extension = ExtensionOf(name);
            if (extension == ".tmx") {
                entry = LoadMap(name);
            } else if (extension == ".tsx") {
                entry = LoadTileset(name);
            } else if (extension == ".png" || extension == ".jpg" || extension == ".jpeg") {
                entry = LoadPicture(name);
            } else {
                auto text = std::make_shared<TextAsset>(name);
                text->text = bundle->LoadText(name);
                entry.main = std::move(text);
            }
        } catch (const std::exception& error) {
            Engine::Console::Error("[BundleAssets] cannot load '" + name + "' from bundle '" +
                                   bundle->Name() + "': " + error.what());
            // Drops anything set before the exception, so a failed entry has neither a main asset
            // nor sub-assets.
            entry = {};
        }
    }
    // Failures are stored as well: a second request for the same bad name returns the empty entry
    // without another read or error line.
    return loaded.emplace(name, std::move(entry)).first->second;
}

BundleAssets::Loaded BundleAssets::LoadMap(const std::string& name) {
    const FileResolver resolver = Resolver();
    auto imported =
        std::make_shared<ImportResult>(ImportMap(bundle->LoadText(name), resolver, {}, FolderOf(name)));
    // Adds its own picture and tile errors to the import's record, so it must run before
    // MakeMapTemplate and the check below, which both ask whether that record is empty.
    auto tiles = std::make_shared<MapTiles>(BuildMapTiles(imported->map, resolver, imported->errors));
    Loaded entry;
    auto asset = std::make_shared<TemplateAsset>(name);
    asset->source = MakeMapTemplate(imported, tiles);
    entry.main = asset;
    if (!imported->errors.Empty()) {
        auto errors = std::make_shared<ImportErrorsAsset>(name + " import errors");
        // Shares ownership of the whole import result while pointing at its errors, so nothing is
        // copied and the record cannot outlive its data.
        errors->errors = std::shared_ptr<const ImportErrors>(imported, &imported->errors);
        entry.subAssets.push_back(errors);
    }
    for (const auto& texture : tiles->textures) {
        auto ref = std::make_shared<TextureAssetRef>(texture->Name());
        ref->texture = texture;
        entry.subAssets.push_back(ref);
    }
    return entry;
}

BundleAssets::Loaded BundleAssets::LoadTileset(const std::string& name) {
    // A tileset is read as the only tileset of an empty map beside it, so that its picture resolves
    // the same way as from a map.
    const std::size_t slash = name.rfind('/');
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::string holder =
        "<map version=\"1.8\" orientation=\"orthogonal\" width=\"0\" height=\"0\" "
        "tilewidth=\"1\" tileheight=\"1\"><tileset firstgid=\"1\" source=\"" +
        file + "\"/></map>";
    const FileResolver resolver = Resolver();
    ImportResult imported = ImportMap(holder, resolver, {}, FolderOf(name));
    Loaded entry;
    auto asset = std::make_shared<TilesetAsset>(name);
    // BuildMapTiles takes its pixels per unit from the map's tile width. With the holder's 1, a
    // 32-pixel tile would be 32 units wide; with the tileset's own 32 it is one unit.
    if (!imported.map.tilesets.empty() && imported.map.tilesets.front().tileWidth > 0) {
        imported.map.tileWidth = imported.map.tilesets.front().tileWidth;
        imported.map.tileHeight = imported.map.tilesets.front().tileHeight;
    }
    MapTiles tiles = BuildMapTiles(imported.map, resolver, imported.errors);
    if (!tiles.tilesets.empty()) {
        asset->tiles = tiles.tilesets.front().byLocalId;
    }
    entry.main = asset;
    for (const auto& texture : tiles.textures) {
        auto ref = std::make_shared<TextureAssetRef>(texture->Name());
        ref->texture = texture;
        entry.subAssets.push_back(ref);
    }
    // The position in this list is the tile's local id. Ids without a tile are null and get no
    // sub-asset.
    for (const auto& tile : asset->tiles) {
        if (tile) {
            auto tileAsset = std::make_shared<TileAsset>(tile->name);
            tileAsset->tile = tile;
            entry.subAssets.push_back(tileAsset);
        }
    }
    return entry;
}

// Wraps the picture in a map with one image layer, so that BuildMapTiles reads and decodes it just
// as it does for a real map.
BundleAssets::Loaded BundleAssets::LoadPicture(const std::string& name) {
    ImportErrors errors;
    MapTiles holder;
    Map map;
    map.tileWidth = 1;
    map.tileHeight = 1;
    ImageLayer layer;
    layer.imagePath = name;
    map.layers.emplace_back(layer);
    holder = BuildMapTiles(map, Resolver(), errors);
    Loaded entry;
    const auto found = holder.images.find(name);
    if (found == holder.images.end() || !found->second) {
        // A picture that was not found is listed under the missing dependencies, not the
        // dependency errors, hence the general text when there is no reason to quote.
        throw std::runtime_error(errors.dependencyErrors.empty()
                                     ? std::string("picture cannot be read")
                                     : errors.dependencyErrors.front().reasons.front());
    }
    auto texture = std::make_shared<TextureAssetRef>(found->second->Name());
    texture->texture = found->second;
    entry.main = texture;
    auto sprite = std::make_shared<SpriteAsset>(found->second->Name());
    sprite->sprite = std::make_shared<Engine::Render::Sprite>();
    sprite->sprite->name = found->second->Name();
    sprite->sprite->texture = found->second;
    sprite->sprite->rect = {0.0f, 0.0f, static_cast<float>(found->second->Width()),
                            static_cast<float>(found->second->Height())};
    entry.subAssets.push_back(sprite);
    return entry;
}

}  // namespace Engine::Tiled
