#pragma once
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/tiled/TiledMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Maps {

// Finds objects of a placed map by name or name prefix (ignoring letter case), picks a player spawn
// point, and reads the custom properties the map importer keeps on map objects. The objects under a
// root are the root itself and all its descendants, inactive ones included, in hierarchy order (the
// root, then depth first, children in sibling order). Lookups never fail on missing input: they give
// null, an empty sequence or the default. Main thread only.
class MapObjectFinder final {
public:
    // The objects under a root whose names begin with a prefix, gathered when an enumeration begins
    // (each begin() gathers again). Objects destroyed after the gathering are skipped.
    class PrefixSequence final {
    public:
        class Iterator final {
        public:
            using value_type = Engine::Scene::GameObject*;
            Iterator(std::shared_ptr<const std::vector<Engine::Scene::Ref<Engine::Scene::GameObject>>> found,
                     std::size_t at);
            Engine::Scene::GameObject* operator*() const { return (*items)[index].Get(); }
            Iterator& operator++();
            bool operator==(const Iterator& other) const { return index == other.index; }

        private:
            void SkipDead();
            std::shared_ptr<const std::vector<Engine::Scene::Ref<Engine::Scene::GameObject>>> items;
            std::size_t index;
        };

        PrefixSequence(Engine::Scene::GameObject* root, std::string namePrefix);
        Iterator begin() const;
        Iterator end() const;
        std::vector<Engine::Scene::GameObject*> ToVector() const;

    private:
        Engine::Scene::Ref<Engine::Scene::GameObject> mapRoot;
        std::string prefix;
    };

    static Engine::Scene::GameObject* FindByName(Engine::Scene::GameObject* mapRoot, std::string_view name);
    static PrefixSequence FindAllByPrefix(Engine::Scene::GameObject* mapRoot, std::string_view prefix);
    // One of the "spawn_player_" objects, uniformly at random; else "spawn_player"; else null.
    static Engine::Scene::GameObject* FindRandomSpawnPoint(Engine::Scene::GameObject* mapRoot);

    // The custom property of that name, or null when the object is absent or has no custom properties.
    static const Engine::Tiled::Property* TryGetProperty(Engine::Scene::GameObject* obj,
                                                         std::string_view propertyName);
    static std::string GetStringProperty(Engine::Scene::GameObject* obj, std::string_view propertyName,
                                         std::string_view defaultValue = {});
    // Whole 32-bit numbers: surrounding white space and a leading sign allowed.
    static std::int32_t GetIntProperty(Engine::Scene::GameObject* obj, std::string_view propertyName,
                                       std::int32_t defaultValue = 0);
    // A point as decimal separator whatever the device's language; sign and exponent allowed.
    static float GetFloatProperty(Engine::Scene::GameObject* obj, std::string_view propertyName,
                                  float defaultValue = 0.0f);
    // "true" or "false" in any letter case, surrounding white space allowed.
    static bool GetBoolProperty(Engine::Scene::GameObject* obj, std::string_view propertyName,
                                bool defaultValue = false);
    static bool HasProperty(Engine::Scene::GameObject* obj, std::string_view propertyName);

    // Ordinal comparisons ignoring letter case, as the map conventions use them.
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b);
    static bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
};

}  // namespace Maps
