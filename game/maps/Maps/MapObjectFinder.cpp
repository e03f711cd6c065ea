/*
 * Finds map objects by walking the hierarchy and turns their text properties into typed values. A
 * prefix search walks nothing until it is enumerated; begin() then gathers references that the
 * iterator steps through, passing over those that have died. The spawn point choice builds on both
 * kinds of name search. The typed getters share one property lookup and fall back to the caller's
 * default when the property is absent or, for numbers and booleans, unreadable.
 */
#include "game/maps/Maps/MapObjectFinder.h"

#include "engine/core/Text.h"
#include "engine/tiled/TiledMapInstance.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <random>

namespace Maps {
namespace {

using Engine::Scene::GameObject;

// Visits an object before its children. The visitor returns false to end the search, and stop is
// passed by reference so that one refusal unwinds every level of the recursion.
void Walk(GameObject& object, const std::function<bool(GameObject&)>& visit, bool& stop) {
    if (stop) {
        return;
    }
    if (!visit(object)) {
        stop = true;
        return;
    }
    Engine::Scene::Transform& node = object.transform();
    for (std::size_t i = 0; i < node.ChildCount() && !stop; ++i) {
        Walk(node.GetChild(i).gameObject(), visit, stop);
    }
}

std::mt19937& Random() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

bool MapObjectFinder::EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return Engine::Text::EqualsIgnoreCase(a, b);
}

bool MapObjectFinder::StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return Engine::Text::StartsWithIgnoreCase(text, prefix);
}

MapObjectFinder::PrefixSequence::Iterator::Iterator(
    std::shared_ptr<const std::vector<Engine::Scene::Ref<GameObject>>> found, std::size_t at)
    : items(std::move(found)), index(at) {
    SkipDead();
}

MapObjectFinder::PrefixSequence::Iterator& MapObjectFinder::PrefixSequence::Iterator::operator++() {
    ++index;
    SkipDead();
    return *this;
}

// Iterators compare by index alone, so an exhausted one must take the same maximum index that
// end() has. With two references of which the second is dead, stepping from 0 goes to 1, skips to
// 2 and becomes that marker. The constructor calls this too, in case the first entries are dead.
void MapObjectFinder::PrefixSequence::Iterator::SkipDead() {
    while (items && index < items->size() && !(*items)[index]) {
        ++index;
    }
    if (!items || index >= items->size()) {
        index = static_cast<std::size_t>(-1);
    }
}

MapObjectFinder::PrefixSequence::PrefixSequence(GameObject* root, std::string namePrefix)
    : mapRoot(root), prefix(std::move(namePrefix)) {}

MapObjectFinder::PrefixSequence::Iterator MapObjectFinder::PrefixSequence::begin() const {
    auto found = std::make_shared<std::vector<Engine::Scene::Ref<GameObject>>>();
    // An empty prefix would match each named object, so it is ruled out here and yields an empty
    // sequence, as does a destroyed root.
    if (GameObject* root = mapRoot.Get(); root != nullptr && !prefix.empty()) {
        bool stop = false;
        Walk(
            *root,
            [&](GameObject& object) {
                if (!object.Name().empty() && StartsWithIgnoreCase(object.Name(), prefix)) {
                    found->emplace_back(&object);
                }
                return true;
            },
            stop);
    }
    // The walk is over before the caller sees the first object, so the caller's loop may destroy
    // or move objects without disturbing the search.
    return Iterator(std::move(found), 0);
}

MapObjectFinder::PrefixSequence::Iterator MapObjectFinder::PrefixSequence::end() const {
    return Iterator(nullptr, static_cast<std::size_t>(-1));
}

std::vector<GameObject*> MapObjectFinder::PrefixSequence::ToVector() const {
    std::vector<GameObject*> objects;
    for (GameObject* object : *this) {
        objects.push_back(object);
    }
    return objects;
}

// With duplicate names the first in hierarchy order wins, and the root itself can match.
GameObject* MapObjectFinder::FindByName(GameObject* mapRoot, std::string_view name) {
    if (mapRoot == nullptr || name.empty()) {
        return nullptr;
    }
    GameObject* found = nullptr;
    bool stop = false;
    Walk(
        *mapRoot,
        [&](GameObject& object) {
            if (EqualsIgnoreCase(object.Name(), name)) {
                found = &object;
                return false;
            }
            return true;
        },
        stop);
    return found;
}

MapObjectFinder::PrefixSequence MapObjectFinder::FindAllByPrefix(GameObject* mapRoot,
                                                                 std::string_view prefix) {
    return PrefixSequence(mapRoot, std::string(prefix));
}

GameObject* MapObjectFinder::FindRandomSpawnPoint(GameObject* mapRoot) {
    if (mapRoot == nullptr) {
        return nullptr;
    }
    const std::vector<GameObject*> candidates = FindAllByPrefix(mapRoot, "spawn_player_").ToVector();
    if (!candidates.empty()) {
        // Both ends are inclusive, hence size - 1: three candidates draw 0, 1 or 2. The check for
        // an empty list must come first, or the subtraction would wrap.
        std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
        return candidates[pick(Random())];
    }
    return FindByName(mapRoot, "spawn_player");
}

const Engine::Tiled::Property* MapObjectFinder::TryGetProperty(GameObject* obj,
                                                               std::string_view propertyName) {
    if (obj == nullptr) {
        return nullptr;
    }
    const auto* properties = obj->GetComponent<Engine::Tiled::TiledCustomProperties>();
    return properties != nullptr ? properties->TryGetCustomProperty(propertyName) : nullptr;
}

std::string MapObjectFinder::GetStringProperty(GameObject* obj, std::string_view propertyName,
                                               std::string_view defaultValue) {
    const Engine::Tiled::Property* property = TryGetProperty(obj, propertyName);
    // A property that is present but empty gives empty text, not the default, and nothing is
    // trimmed.
    return property != nullptr ? property->value : std::string(defaultValue);
}

std::int32_t MapObjectFinder::GetIntProperty(GameObject* obj, std::string_view propertyName,
                                             std::int32_t defaultValue) {
    const Engine::Tiled::Property* property = TryGetProperty(obj, propertyName);
    if (property == nullptr) {
        return defaultValue;
    }
    std::string_view text = Engine::Text::Trim(property->value);
    // from_chars takes a minus but no plus, so the plus is removed by hand; without the inner
    // check "+-5" would be read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return defaultValue;
        }
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "42" is accepted, while "12abc" stops early and "3000000000"
    // is out of range, so both give the default.
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : defaultValue;
}

float MapObjectFinder::GetFloatProperty(GameObject* obj, std::string_view propertyName, float defaultValue) {
    const Engine::Tiled::Property* property = TryGetProperty(obj, propertyName);
    if (property == nullptr) {
        return defaultValue;
    }
    std::string_view text = Engine::Text::Trim(property->value);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return defaultValue;
        }
    }
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Leftovers are refused here too: "1.5" and "1e3" are read, while "1,5" stops at the comma and
    // gives the default.
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : defaultValue;
}

bool MapObjectFinder::GetBoolProperty(GameObject* obj, std::string_view propertyName, bool defaultValue) {
    const Engine::Tiled::Property* property = TryGetProperty(obj, propertyName);
    if (property == nullptr) {
        return defaultValue;
    }
    const std::string_view text = Engine::Text::Trim(property->value);
    if (EqualsIgnoreCase(text, "true")) {
        return true;
    }
    if (EqualsIgnoreCase(text, "false")) {
        return false;
    }
    // Other spellings such as "1" or "yes" count as unreadable.
    return defaultValue;
}

// True even when the value is one the typed getters would refuse.
bool MapObjectFinder::HasProperty(GameObject* obj, std::string_view propertyName) {
    return TryGetProperty(obj, propertyName) != nullptr;
}

}  // namespace Maps
