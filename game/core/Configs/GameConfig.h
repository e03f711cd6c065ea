/*
 * Holds the sample configuration as plain structs whose initializers serve as the defaults for
 * missing keys. The from_json overloads write the public fields directly, and the getters give
 * read access to the same values.
 */
#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Configs {

// One entry of the sample document's list.
struct ConfigItem {
    std::string id;
    // The numbers need their initializers, since a missing key would otherwise leave them
    // indeterminate.
    std::int32_t price = 0;
    std::int32_t priceType = 0;
    std::int32_t rewardCount = 0;
    std::int32_t rewardType = 0;

    const std::string& Id() const { return id; }
    std::int32_t Price() const { return price; }
    std::int32_t PriceType() const { return priceType; }
    std::int32_t RewardCount() const { return rewardCount; }
    std::int32_t RewardType() const { return rewardType; }
};

// The "some_config" sample document, shown only by the configuration display widgets.
struct GameConfig {
    bool someBoolValue = false;
    std::int32_t someIntValue = 0;
    std::vector<ConfigItem> someList;
    std::string someStringValue;

    bool SomeBoolValue() const { return someBoolValue; }
    std::int32_t SomeIntValue() const { return someIntValue; }
    // Returns a reference into this object, so it must not outlive the configuration.
    const std::vector<ConfigItem>& SomeList() const { return someList; }
    const std::string& SomeStringValue() const { return someStringValue; }
};

void from_json(const nlohmann::json& json, ConfigItem& item);
void from_json(const nlohmann::json& json, GameConfig& config);

}  // namespace Configs
