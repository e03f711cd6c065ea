#pragma once
#include "game/core/Configs/AppConfig.h"
#include "game/core/Configs/EnemyConfig.h"
#include "game/core/Configs/GameConfig.h"
#include "game/core/Configs/MapsConfig.h"
#include "game/core/Configs/PlayerConfig.h"

#include <memory>
#include <string_view>

namespace Services {

// The configuration store: the five documents fetched from the game server at start-up. Each
// document is null until it has been loaded (or after it loaded as JSON null); readers check
// before use and fall back to their own defaults. A later load replaces the held document; a
// reader keeps the document it holds alive. Main thread only.
class IConfigService {
public:
    virtual ~IConfigService() = default;

    virtual std::shared_ptr<const Configs::GameConfig> GameConfig() const = 0;
    virtual std::shared_ptr<const Configs::EnemyConfig> EnemyConfig() const = 0;
    virtual std::shared_ptr<const Configs::AppConfig> AppConfig() const = 0;
    virtual std::shared_ptr<const Configs::PlayerConfig> PlayerConfig() const = 0;
    virtual std::shared_ptr<const Configs::MapsConfig> MapsConfig() const = 0;
    // True exactly when all five documents are held.
    virtual bool IsConfigLoaded() const = 0;

    // Each load takes the document's JSON text; success and failure are only logged, and a
    // failure leaves the earlier state as it was. Never throws.
    virtual void LoadGameConfig(std::string_view jsonConfig) = 0;
    virtual void LoadAppConfig(std::string_view jsonConfig) = 0;
    virtual void LoadEnemyConfig(std::string_view jsonConfig) = 0;
    virtual void LoadPlayerConfig(std::string_view jsonConfig) = 0;
    virtual void LoadMapsConfig(std::string_view jsonConfig) = 0;
};

}  // namespace Services
