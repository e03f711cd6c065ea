/*
 * Holds the current configuration documents as shared pointers to const objects, which the loaders
 * replace whole and never edit in place. Getters return a copy of the pointer, so a reader that
 * needs consistent values across a reload should keep one copy and not call the getter repeatedly.
 */
#pragma once
#include "game/core/Services/IBinaryProtocolLayout.h"
#include "game/core/Services/IConfigService.h"

#include <memory>
#include <utility>

namespace Services {

class ConfigService final : public IConfigService {
public:
    static constexpr std::string_view TAG = "ConfigService";

    // layout, when given, takes the binary match layout of each application configuration that has one.
    explicit ConfigService(std::shared_ptr<IBinaryProtocolLayout> layout = nullptr)
        : binaryLayout(std::move(layout)) {}

    std::shared_ptr<const Configs::GameConfig> GameConfig() const override { return gameConfig; }
    std::shared_ptr<const Configs::EnemyConfig> EnemyConfig() const override { return enemyConfig; }
    std::shared_ptr<const Configs::AppConfig> AppConfig() const override { return appConfig; }
    std::shared_ptr<const Configs::PlayerConfig> PlayerConfig() const override { return playerConfig; }
    std::shared_ptr<const Configs::MapsConfig> MapsConfig() const override { return mapsConfig; }
    bool IsConfigLoaded() const override { return isConfigLoaded; }

    void LoadGameConfig(std::string_view jsonConfig) override;
    void LoadAppConfig(std::string_view jsonConfig) override;
    void LoadEnemyConfig(std::string_view jsonConfig) override;
    void LoadPlayerConfig(std::string_view jsonConfig) override;
    void LoadMapsConfig(std::string_view jsonConfig) override;

private:
    // Must follow every assignment to a document pointer, since IsConfigLoaded() returns the
    // stored flag without checking the pointers.
    void RecomputeLoaded();

    std::shared_ptr<const Configs::GameConfig> gameConfig;
    std::shared_ptr<const Configs::EnemyConfig> enemyConfig;
    std::shared_ptr<const Configs::AppConfig> appConfig;
    std::shared_ptr<const Configs::PlayerConfig> playerConfig;
    std::shared_ptr<const Configs::MapsConfig> mapsConfig;
    bool isConfigLoaded = false;
    // May be null; the protocol section is then still available from AppConfig() but is passed to
    // nobody.
    std::shared_ptr<IBinaryProtocolLayout> binaryLayout;
};

}  // namespace Services
