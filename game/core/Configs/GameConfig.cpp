/*
 * Reads the sample document and the items of its list from JSON, with the item overload serving
 * each element of that list.
 */
#include "game/core/Configs/GameConfig.h"

#include "game/core/Configs/JsonFields.h"

namespace Configs {

void from_json(const nlohmann::json& json, ConfigItem& item) {
    JsonFields::RequireObject(json, "ConfigItem");
    JsonFields::Read(json, "id", item.id);
    JsonFields::Read(json, "price", item.price);
    JsonFields::Read(json, "priceType", item.priceType);
    JsonFields::Read(json, "rewardCount", item.rewardCount);
    JsonFields::Read(json, "rewardType", item.rewardType);
}

void from_json(const nlohmann::json& json, GameConfig& config) {
    JsonFields::RequireObject(json, "GameConfig");
    JsonFields::Read(json, "someBoolValue", config.someBoolValue);
    JsonFields::Read(json, "someIntValue", config.someIntValue);
    // The vector's elements are converted through the ConfigItem overload above, so an element
    // that is not an object fails there.
    JsonFields::Read(json, "someList", config.someList);
    JsonFields::Read(json, "someStringValue", config.someStringValue);
}

}  // namespace Configs
