#pragma once
#include "game/core/Logging/ILogger.h"

#include <string>
#include <string_view>

namespace Logging {

// Writes one engine console line per call: "<color=#RRGGBB>[Category]</color> message", coloured by
// level, with nothing else added. Debug lines are switched off in this build.
class GameLogger final : public ILogger {
public:
    static constexpr bool EnableDebugLogs = false;
    static constexpr std::string_view DEFAULT_CATEGORY = "GAME";

    LogLevel CurrentLevel() const override { return currentLevel; }
    void SetCurrentLevel(LogLevel level) override { currentLevel = level; }
    void Debug(std::string_view message, std::optional<std::string_view> category) override;
    void Info(std::string_view message, std::optional<std::string_view> category) override;
    void Warning(std::string_view message, std::optional<std::string_view> category) override;
    void Error(std::string_view message, std::optional<std::string_view> category) override;

    static std::string FormatMessage(std::string_view message, std::string_view category, LogLevel level);
    // "808080", "4CA57D", "FFA500", "CE342A" for Debug to Error; "FFFFFF" for any other value.
    static std::string_view GetColorForLevel(LogLevel level);

private:
    LogLevel currentLevel = LogLevel::Debug;
};

}  // namespace Logging
