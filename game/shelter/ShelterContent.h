#pragma once
#include "engine/core/Math.h"
#include "game/shelter/ShelterCatalogItem.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Render {
struct Sprite;
}
namespace Engine::Scene {
class GameObject;
class Scene;
class SceneManager;
}  // namespace Engine::Scene

namespace Shelter {

class ShelterCatalog;

// The shelter's catalog as the content folder ships it: "Shelter/ShelterCatalog.json" (the three
// lists of items, each with the picture of its placed object) beside the pictures, and the ground the
// placement picks on. Main thread only.
class ShelterContent final {
public:
    static constexpr const char* FOLDER = "Shelter";
    static constexpr const char* CATALOG_FILE = "ShelterCatalog.json";
    // An item's template is this prefix followed by its catalog id.
    static constexpr const char* TEMPLATE_PREFIX = "ShelterObject:";
    static constexpr float PIXELS_PER_UNIT = 16.0f;
    // The physics layer of the ground colliders the placement casts onto; it collides with nothing.
    static constexpr int GROUND_LAYER = 11;

    // Reads the catalog of the content folder (the folder that holds FOLDER). Throws
    // std::runtime_error naming the file when it is missing or malformed.
    static ShelterContent Load(const std::filesystem::path& contentFolder);

    std::vector<ShelterCatalogItem> buildings;
    std::vector<ShelterCatalogItem> crops;
    std::vector<ShelterCatalogItem> decorations;
    // Where things can be placed, in world units (lower-left corner and size): the shelter map's area.
    Engine::Rect ground;

    // One template per item under its prefab name: its picture (a missing one draws nothing) on a
    // solid box of the picture's size, on the default layer.
    void RegisterTemplates(Engine::Scene::SceneManager& scenes) const;
    // Hands the three lists to a catalog before it wakes.
    void Fill(ShelterCatalog& catalog) const;
    // A picture file as a sprite of PIXELS_PER_UNIT, pivot in its centre; null (with a console error)
    // when the file cannot be read.
    static std::shared_ptr<Engine::Render::Sprite> LoadSprite(const std::filesystem::path& file,
                                                              const std::string& name);
    // The item's picture file, empty when the item names none.
    std::filesystem::path SpriteFile(const std::string& catalogId) const;

    // A trigger collider over the ground on the ground layer, in the scene.
    Engine::Scene::GameObject& AddGround(Engine::Scene::Scene& scene) const;

    // Names the ground layer and keeps it out of every collision, so ground colliders only answer
    // queries.
    static void ConfigureGroundLayer();
    // The layer mask the placement uses: the ground and the placed objects' default layer.
    static std::uint32_t PlacementLayerMask();

private:
    std::filesystem::path folder;
    std::map<std::string, std::string> spriteFiles;  // catalog id -> file relative to folder
};

}  // namespace Shelter
