#pragma once
#include "engine/render/Sprite.h"
#include "engine/render/TextureAsset.h"
#include "engine/render/Tile.h"
#include "engine/scene/SceneManager.h"
#include "engine/tiled/TiledMap.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Tiled {

// An asset loaded from a content bundle. Its run-time type name is what the diagnostics count by.
struct Asset {
    explicit Asset(std::string assetName) : name(std::move(assetName)) {}
    virtual ~Asset() = default;
    virtual const char* TypeName() const = 0;
    std::string name;
};

// A scene-object template: an imported map.
struct TemplateAsset final : Asset {
    using Asset::Asset;
    const char* TypeName() const override { return "GameObject"; }
    Engine::Scene::SceneManager::Template source;
};

struct TextureAssetRef final : Asset {
    using Asset::Asset;
    const char* TypeName() const override { return "Texture2D"; }
    std::shared_ptr<Engine::Render::TextureAsset> texture;
};

struct SpriteAsset final : Asset {
    using Asset::Asset;
    const char* TypeName() const override { return "Sprite"; }
    std::shared_ptr<Engine::Render::Sprite> sprite;
};

struct TileAsset final : Asset {
    using Asset::Asset;
    const char* TypeName() const override { return "Tile"; }
    std::shared_ptr<Engine::Render::Tile> tile;
};

// The importer's tileset asset: its tiles by local id (a null entry for an id without a tile).
struct TilesetAsset final : Asset {
    using Asset::Asset;
    const char* TypeName() const override { return "TiledTileset"; }
    std::vector<std::shared_ptr<Engine::Render::Tile>> tiles;
};

// The importer's import-error record, a sub-asset of every imported map.
struct ImportErrorsAsset final : Asset {
    using Asset::Asset;
    const char* TypeName() const override { return "TiledImportErrors"; }
    std::shared_ptr<const ImportErrors> errors;
};

// Any other file of a bundle, as text.
struct TextAsset final : Asset {
    using Asset::Asset;
    const char* TypeName() const override { return "TextAsset"; }
    std::string text;
};

}  // namespace Engine::Tiled
