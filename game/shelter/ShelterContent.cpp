/*
 * Reads the shelter's catalog file and turns it into what the scene needs: item lists, templates
 * for the placeable objects and a ground area. Load comes first, since its result holds the data
 * that Fill, RegisterTemplates and AddGround work from. An item's prefab name ties its catalog
 * entry to the template registered for it. The set-up of the ground layer and its mask draws on no
 * loaded data.
 */
#include "game/shelter/ShelterContent.h"

#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/Image.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureAsset.h"
#include "engine/render2d/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "game/core/Serialization/JsonFieldReader.h"
#include "game/shelter/ShelterCatalog.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace Shelter {

namespace {

// Keys must match in exact case, and a null value is treated as an absent key. The error type
// makes the reader's failures arrive at the std::runtime_error handler in Load.
struct ContentPolicy {
    static constexpr Serialization::KeyMatch KEYS = Serialization::KeyMatch::Exact;
    static constexpr Serialization::NullValue NULLS = Serialization::NullValue::Absent;
    using Error = std::runtime_error;
};
using Reader = Serialization::JsonFieldReader<ContentPolicy>;

// The sprite's file name goes out through the second parameter because the item has no field for
// it; Load keeps it in spriteFiles.
ShelterCatalogItem ReadItem(const nlohmann::json& json, std::string& spriteFile) {
    Reader::RequireObject(json, "ShelterCatalogItem");
    ShelterCatalogItem item;
    Reader::Read(json, "catalogId", item.catalogId);
    Reader::Read(json, "name", item.name);
    Reader::Read(json, "description", item.description);
    Reader::Read(json, "objectType", item.objectType);
    Reader::Read(json, "cost", item.cost);
    Reader::Read(json, "requiredShelterLevel", item.requiredShelterLevel);
    Reader::Read(json, "requiredUnlocks", item.requiredUnlocks);
    Reader::Read(json, "icon", item.icon);
    Reader::Read(json, "size", item.size);
    Reader::Read(json, "sprite", spriteFile);
    // Derived and not read from the file, so the name in the catalog and the one in
    // RegisterTemplates cannot drift apart: the id "bed" gives the prefix followed by "bed".
    item.prefab = ShelterContent::TEMPLATE_PREFIX + item.catalogId;
    return item;
}

}  // namespace

std::shared_ptr<Engine::Render::Sprite> ShelterContent::LoadSprite(const std::filesystem::path& file,
                                                                   const std::string& name) {
    Engine::Platform::Image image = Engine::Platform::Image::LoadFromFile(file.string());
    if (image.Empty()) {
        return nullptr;
    }
    auto sprite = std::make_shared<Engine::Render::Sprite>();
    sprite->name = name;
    sprite->rect = {0.0f, 0.0f, static_cast<float>(image.width), static_cast<float>(image.height)};
    // The image is moved into the texture here, so its width and height have to be read before
    // this line.
    sprite->texture = std::make_shared<Engine::Render::TextureAsset>(name, std::move(image));
    sprite->pixelsPerUnit = PIXELS_PER_UNIT;
    return sprite;
}

ShelterContent ShelterContent::Load(const std::filesystem::path& contentFolder) {
    ShelterContent content;
    content.folder = contentFolder / FOLDER;
    const std::filesystem::path file = content.folder / CATALOG_FILE;
    std::ifstream input(file);
    // Thrown outside the try block, so a file that cannot be opened is reported as not found and
    // not as damaged.
    if (!input) {
        throw std::runtime_error("Каталог убежища не найден: " + file.string());
    }
    try {
        const nlohmann::json document = nlohmann::json::parse(input);
        Reader::RequireObject(document, "ShelterCatalog");
        // The section is optional; without it the ground keeps the rectangle it was created with.
        if (const nlohmann::json* ground = Reader::Find(document, "ground")) {
            Reader::RequireObject(*ground, "ground");
            Reader::Read(*ground, "x", content.ground.x);
            Reader::Read(*ground, "y", content.ground.y);
            Reader::Read(*ground, "width", content.ground.width);
            Reader::Read(*ground, "height", content.ground.height);
        }
        const std::pair<const char*, std::vector<ShelterCatalogItem>*> lists[] = {
            {"buildings", &content.buildings},
            {"crops", &content.crops},
            {"decorations", &content.decorations}};
        for (const auto& [key, list] : lists) {
            const nlohmann::json* items = Reader::Find(document, key);
            // A list that is absent just stays empty, while one of the wrong type fails the whole
            // load.
            if (items == nullptr) {
                continue;
            }
            if (!items->is_array()) {
                Reader::ThrowWrongType(*items, key, "array");
            }
            for (const nlohmann::json& entry : *items) {
                // Declared inside the loop so that one item's file name does not carry over to the
                // next item that has none.
                std::string sprite;
                list->push_back(ReadItem(entry, sprite));
                if (!sprite.empty()) {
                    content.spriteFiles[list->back().catalogId] = sprite;
                }
            }
        }
    } catch (const nlohmann::json::exception& error) {
        // The library's exceptions derive from std::exception and not from std::runtime_error, so
        // the handler below would not catch them. Both handlers add the file's path to the
        // message.
        throw std::runtime_error("Каталог убежища повреждён: " + file.string() + ": " + error.what());
    } catch (const std::runtime_error& error) {
        throw std::runtime_error("Каталог убежища повреждён: " + file.string() + ": " + error.what());
    }
    return content;
}

std::filesystem::path ShelterContent::SpriteFile(const std::string& catalogId) const {
    const auto found = spriteFiles.find(catalogId);
    // An empty path means that the item has no sprite. Joining the folder with an empty name would
    // instead give a path that is not empty, and RegisterTemplates tests for exactly that.
    return found == spriteFiles.end() ? std::filesystem::path() : folder / found->second;
}

void ShelterContent::RegisterTemplates(Engine::Scene::SceneManager& scenes) const {
    for (const auto* list : {&buildings, &crops, &decorations}) {
        for (const ShelterCatalogItem& item : *list) {
            const std::filesystem::path file = SpriteFile(item.catalogId);
            std::shared_ptr<Engine::Render::Sprite> sprite =
                file.empty() ? nullptr : LoadSprite(file, item.prefab);
            // The sprite is captured by value, so the shared pointer keeps it alive after this
            // content object is gone, and objects made from one template share it.
            scenes.RegisterTemplate(item.prefab, [sprite](Engine::Scene::GameObject& root) {
                auto& renderer = root.AddComponent<Engine::Render::SpriteRenderer>();
                renderer.SetSprite(sprite);
                auto& box = root.AddComponent<Engine::Physics::BoxCollider2D>();
                // Without a sprite the object still gets its collider, at the component's own
                // default size.
                if (sprite) {
                    box.SetSize(sprite->WorldSize());
                }
            });
        }
    }
}

// Only sets the source lists. It has to run before the catalog's InitializeCatalog, or be followed
// by another call to it, for the items to be found.
void ShelterContent::Fill(ShelterCatalog& catalog) const {
    catalog.buildings = buildings;
    catalog.crops = crops;
    catalog.decorations = decorations;
}

Engine::Scene::GameObject& ShelterContent::AddGround(Engine::Scene::Scene& scene) const {
    Engine::Scene::GameObject& object = scene.CreateGameObject("ShelterGround");
    object.SetLayer(GROUND_LAYER);
    // The ground is stored by its corner, but a box is centred on its object, hence the half
    // sizes: x 2 with width 10 puts the centre at 7.
    object.transform().SetPosition({ground.x + ground.width * 0.5f, ground.y + ground.height * 0.5f});
    auto& box = object.AddComponent<Engine::Physics::BoxCollider2D>();
    box.SetSize({ground.width, ground.height});
    // As a trigger the area can be detected without blocking what moves over it.
    box.SetIsTrigger(true);
    return object;
}

void ShelterContent::ConfigureGroundLayer() {
    Engine::Physics::Physics2D::SetLayerName(GROUND_LAYER, "ShelterGround");
    // The loop takes in the ground's own layer too, so ground areas ignore each other as well.
    for (int layer = 0; layer < Engine::Physics::Physics2D::LAYER_COUNT; ++layer) {
        Engine::Physics::Physics2D::IgnoreLayerCollision(GROUND_LAYER, layer);
    }
}

std::uint32_t ShelterContent::PlacementLayerMask() {
    // Bit n stands for layer n, so the mask selects layer 0 and the ground layer. If the ground
    // were layer 8, it would be 1 + 256 = 257.
    return 1u | (1u << GROUND_LAYER);
}

}  // namespace Shelter
