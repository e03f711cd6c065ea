#pragma once
#include "game/core/Logging/ILogger.h"

#include <memory>
#include <optional>
#include <string_view>

namespace Logging {

// The program's one way to log: Logger::Info("text", TAG). Forwards to the ILogger of the
// application container, resolved at the first call after the container exists and cached; until
// then every call goes to a fallback GameLogger and the next call tries the container again.
// Main thread; the cache itself is guarded, so a stray call from another thread is not a data race.
class Logger final {
public:
    static void Debug(std::string_view message, std::optional<std::string_view> category = std::nullopt);
    static void Info(std::string_view message, std::optional<std::string_view> category = std::nullopt);
    static void Warning(std::string_view message, std::optional<std::string_view> category = std::nullopt);
    static void Error(std::string_view message, std::optional<std::string_view> category = std::nullopt);

    // The logger to use now (see above). Never null.
    static std::shared_ptr<ILogger> Instance();
    // Replaces the cached logger; null forgets it, so the container is asked again.
    static void SetInstance(std::shared_ptr<ILogger> logger);
    // The logger used while no container logger can be had.
    static ILogger& FallbackLogger();

    static LogLevel CurrentLevel();
    static void SetCurrentLevel(LogLevel level);
};

}  // namespace Logging
